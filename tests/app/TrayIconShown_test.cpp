// The rest of the start-up waits for the tray icon to be on screen: told
// once the window the icon made is exposed, at once when it made none, and
// after the longest wait when the tray never takes it in; never from
// inside the caller, and only once.
#include "app/TrayIconShown.h"
#include "TestEnvironment.h"

#include <QWindow>
#include <gtest/gtest.h>

#include <memory>

using namespace quorvane;
using namespace quorvane::test;
using namespace std::chrono_literals;

namespace {

TEST(TrayIconShown, IsToldOnceTheIconIsOnScreenOrTheWaitIsOver)
{
    enum class Icon { noWindow, shownWindow, windowNeverShown };
    const struct {
        const char* label;
        Icon icon;
        std::chrono::milliseconds longest;
        bool toldBeforeTheLongestWait;
    } cases[] = {
        // A longest wait past the test's patience: only the exposure can tell.
        {"a window, exposed", Icon::shownWindow, 600s, true},
        {"no window", Icon::noWindow, 600s, true},
        {"a window the tray never takes in", Icon::windowNeverShown, 400ms, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<QWindow> window;
        const auto show = [&] {
            if (c.icon == Icon::noWindow)
                return;
            window = std::make_unique<QWindow>();
            window->resize(22, 22);
            if (c.icon == Icon::shownWindow)
                window->show();
            else
                window->create();
        };
        int told = 0;
        TrayIconShown shown(show, c.longest, [&] { ++told; });
        EXPECT_EQ(told, 0);
        if (!c.toldBeforeTheLongestWait) {
            ASSERT_TRUE(waitPastTimers(100));
            EXPECT_EQ(told, 0);
        }
        ASSERT_TRUE(waitUntil([&] { return told > 0; }));
        EXPECT_TRUE(shown.isTold());
        ASSERT_TRUE(waitPastTimers(int(std::min(c.longest, 500ms).count()) + 50));
        EXPECT_EQ(told, 1);
    }
}

} // namespace
