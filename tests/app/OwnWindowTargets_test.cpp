// Where a paste key pressed while a window of ours without a field has the
// keyboard goes: the display server names the window, and the keys thread
// asks here, offscreen with a fake display server.
#include "TestEnvironment.h"
#include "app/OwnWindowTargets.h"
#include "platform/fake/FakeFrontApplication.h"
#include "ui/KeyboardOwner.h"
#include "ui/NativeWindowId.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace quorvane;
using namespace quorvane::test;

namespace {

constexpr quint64 kXterm = 100;

class OwnWindowTargetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FrontApp xterm;
        xterm.windowId = kXterm;
        xterm.bundleId = QStringLiteral("XTerm");
        xterm.name = QStringLiteral("XTerm");
        front.addWindow(xterm);
        front.setFrontmost(xterm);
        front.recordForeignActivation(1, xterm);
        panel.resize(200, 80);
        picker.resize(200, 80);
        settings.resize(200, 80);
    }

    void show(QWidget& window)
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, patienceMs));
        owner.take(&window);
    }

    FakeFrontApplication front;
    KeyboardOwner owner{&front};
    OwnWindowTargets targets{owner};
    QWidget panel;
    QWidget picker;
    QWidget settings;
};

// A window of ours that went, still named by the display server while the
// keyboard goes back, leads to the program beneath: any paste key pressed
// then pastes there. The board panel floats beside the user's work: a
// board key pressed in it pastes there too, but a tap there is the panel's.
// A window of ours that holds the keyboard pastes nowhere (the user is
// told), whatever else of ours is open.
TEST_F(OwnWindowTargetsTest, OnlyThePanelAndWindowsThatWentLeadToTheProgramBeneath)
{
    targets.setBoardPanelWindow(&panel);
    struct Row {
        const char* name;
        std::function<void()> act;
        QWidget* focused; // the window the server still names
        bool keyPastesBeneath;
        bool keyboardReturns;
    };
    const QList<Row> rows = {
        {"the panel open, holding the keyboard", [&] { show(panel); }, &panel, true, false},
        {"the picker open over the panel", [&] { show(picker); }, &picker, false, false},
        {"the picker closed", [&] { picker.hide(); }, &picker, true, true},
        {"the settings open", [&] { show(settings); }, &settings, false, false},
        {"the settings closed", [&] { settings.close(); }, &settings, true, true},
        {"the panel closed by its button", [&] { panel.hide(); }, &panel, true, true},
        {"the picker open alone", [&] { show(picker); }, &picker, false, false},
        {"the picker closed, nothing of ours left", [&] { picker.hide(); }, &picker, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A window closed loses its native window: the server still names
        // the one it had.
        const quint64 id = nativeWindowId(*row.focused);
        row.act();
        const GlobalKeyboard::FocusedWindow focused{id ? id : nativeWindowId(*row.focused),
                                                    QCoreApplication::applicationPid(), QStringLiteral("quorvane")};
        const PasteDestination target = targets.targetFor(focused);
        if (row.keyPastesBeneath) {
            EXPECT_EQ(target.kind, PasteDestination::Kind::program);
            EXPECT_EQ(target.window, kXterm);
        } else {
            EXPECT_EQ(target.kind, PasteDestination::Kind::nowhere);
            EXPECT_EQ(target.notice, OwnWindowTargets::ownWindowNotice());
        }
        const std::optional<PasteDestination> back = targets.keyboardReturnsTo(focused);
        EXPECT_EQ(back.has_value(), row.keyboardReturns);
        if (back) {
            EXPECT_EQ(back->window, kXterm);
        }
    }
}

} // namespace
