// On a real X server with a window manager, the paste-queue badge leaves
// the keyboard with the window in front when it appears, when it is
// dragged and when its cancel button is clicked: the queued pastes go to
// that window.
#include "ui/FloatingCardWindow.h"
#include "app/PasteQueue.h"
#include "app/QueueBadgeView.h"
#include "app/QueueBadgeWindow.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeCompositorProbe.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakePasteboard.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"

#include "TestEnvironment.h"
#include "XvfbServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "WindowManagerSync.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

// A helper process owns the front window and reports its focus changes on standard output. The
// test gathers that output and checks after each action that no "focus out" has arrived, while
// xdotool moves and clicks the real pointer. The window manager is waited for before each check,
// as a focus change could otherwise still be on its way.
TEST(QueueBadgeOnX11, TheFrontWindowKeepsTheKeyboardWhileTheBadgeIsShownDraggedAndClicked)
{
    QTemporaryDir dir;
    DiagnosticLogger::shared().setLogDirectory(dir.path());
    FakePasteboard pasteboard;
    FakeFrontApplication front;
    UserDefaults defaults;
    ManualClock clock;
    ClipboardManager::Timings storeTimings;
    // An hour for both intervals keeps the store's timers out of a test that may wait a long time
    // for the X server.
    storeTimings.pollMs = 3600 * 1000;
    storeTimings.saveDelayMs = 3600 * 1000;
    ClipboardManager store(ClipboardManager::Services{&pasteboard, &front, &defaults, &clock, dir.path(), storeTimings});
    PasteQueue queue(store);
    FakeCompositorProbe compositor{false};
    QueueBadgeWindow& badge = QueueBadgeWindow::shared();
    badge.setQueue(&queue);
    badge.setCompositor(&compositor);
    // No fades, so the window goes as soon as it is dismissed, which the check after the click on
    // cancel relies on.
    badge.setTimings({0, 0, 2000, 0});

    ForeignClient editor(helperPath(QStringLiteral("qvwindow")),
                         {QStringLiteral("--title"), QStringLiteral("front"), QStringLiteral("--class"),
                          QStringLiteral("Front")},
                         {}, true);
    QByteArray out;
    ASSERT_TRUE(waitUntil([&] {
        // Each read returns only what is new, so the pieces are joined. The text is kept for the
        // whole test, and a loss of focus at any earlier point would still be found in it.
        out += editor.process().readAllStandardOutput();
        return out.contains("focus in");
    }, 60000));
    // Takes what follows "window ", which is 7 characters long, up to the end of that line:
    // "window 123" gives "123". It is compared as text with the id xdotool prints.
    const QByteArray id = out.mid(out.indexOf("window ") + 7).split('\n').first().trimmed();

    queue.start({ClipboardItem::makeText(QStringLiteral("one")), ClipboardItem::makeText(QStringLiteral("two"))});
    badge.show();
    ASSERT_NE(badge.window(), nullptr);
    // The pointer is aimed at screen positions later on, so the badge must really be on the screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(badge.window(), 60000));
    // Whatever showing the badge asked of the window manager is done.
    ASSERT_TRUE(waitForWindowManager());
    out += editor.process().readAllStandardOutput();
    EXPECT_FALSE(out.contains("focus out")) << "showing the badge";
    EXPECT_EQ(runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed(), id);

    // Dragged by the empty part below the rows.
    const QPoint before = badge.window()->pos();
    // Half-way across the 280-pixel card and 4 pixels above its lower edge, where there is neither
    // a row nor a button to take the press.
    const QPoint grip = badge.view()->mapToGlobal(QPoint(140, badge.view()->height() - 4));
    // Sends real pointer events through the X server, so the window manager gets its chance to
    // activate the badge. Events made inside the application with QTest would bypass it. The
    // optional button action happens after the move, in the same command.
    const auto pointer = [](const QPoint& at, const QString& button = {}) {
        QStringList args{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())};
        if (!button.isEmpty())
            args << button << QStringLiteral("1");
        runTool(QStringLiteral("xdotool"), args);
    };
    pointer(grip, QStringLiteral("mousedown"));
    // A step on the way, so that the badge sees movement with the button held before it is
    // released at the end point. The drag goes left and down, away from the corner of the screen
    // where the badge starts.
    pointer(grip + QPoint(-60, 40));
    pointer(grip + QPoint(-120, 80), QStringLiteral("mouseup"));
    // The badge must have moved by exactly as much as the pointer. The wait is needed because the
    // events arrive from another process.
    EXPECT_TRUE(waitUntil([&] { return badge.window()->pos() == before + QPoint(-120, 80); }, 60000))
        << badge.window()->pos().x() << "," << badge.window()->pos().y();
    ASSERT_TRUE(waitForWindowManager());
    out += editor.process().readAllStandardOutput();
    EXPECT_FALSE(out.contains("focus out")) << "dragging the badge";

    QAbstractButton* cancel = badge.view()->cancelButton();
    const QPoint centre = cancel->mapToGlobal(cancel->rect().center());
    runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(centre.x()),
                                        QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1")});
    // The queue can only be stopped here by the cancel button, so this also proves that a window
    // which refuses focus still receives clicks.
    EXPECT_TRUE(waitUntil([&] { return !queue.isActive(); }, 60000)) << "the click reached the button";
    EXPECT_EQ(badge.window(), nullptr);
    ASSERT_TRUE(waitForWindowManager());
    out += editor.process().readAllStandardOutput();
    EXPECT_FALSE(out.contains("focus out")) << "clicking the badge";
    // Asks the window manager's side as well: the front window is still the active one, not merely
    // without a report of lost focus.
    EXPECT_EQ(runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed(), id);
    EXPECT_EQ(QApplication::activeWindow(), nullptr) << "our application was not activated";

    // Destroys widgets waiting for deletion while the queue and the compositor probe still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The shared badge lives longer than these local objects, so it must let go of them before the
    // test returns.
    badge.setQueue(nullptr);
    badge.setCompositor(nullptr);
    DiagnosticLogger::shared().flush();
}

} // namespace
