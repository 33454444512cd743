// What start-up wires up around the keyboard: the watchdog that badges the
// tray icon while another program holds the keyboard, and the quick wipe
// following its setting, both on the desktop and in our own windows.
#include "FakeSessionInfo.h"
#include "TestEnvironment.h"
#include "ComposedApp.h"
#include "app/AppDelegate.h"
#include "boards/BoardStore.h"
#include "app/KeyboardMonitor.h"
#include "app/QuickWipeShortcut.h"
#include "app/SecureInputWatchdog.h"
#include "app/StatusIcon.h"
#include "platform/Clock.h"
#include "platform/LoginItem.h"
#include "platform/SessionInfo.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakeGlobalKeyboard.h"
#include "platform/fake/FakePasteboard.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "boards/ui/BoardOverlayWindow.h"

#include <QFile>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Shift is what separates this chord from Ctrl+Alt+Backspace, which the tests expect to stay
// ungrabbed and to ask nothing.
const KeyChord kQuickWipe = Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_Backspace;
const KeyChord kCtrlV = Qt::CTRL | Qt::Key_V;

// Runs a composed program on fakes for keyboard, pasteboard, session and clock. A test sets the
// state that start-up will read, calls launch(), then drives the keyboard or the watchdog by hand
// and judges the result by the log, the tray icon and the recorded questions.
class KeyboardGuardsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiagnosticLogger::shared().setLogDirectory(m_dir.path());
        QFile::remove(DiagnosticLogger::shared().logPath());
        // The profile looks like a later start of the same build: no first run, and no version
        // change, which would make applicationDidFinishLaunching() return false and fail the
        // assertion in launch().
        defaults.set(QStringLiteral("hasCompletedOnboarding"), true);
        defaults.set(QStringLiteral("lastBootedBuildVersion"), QStringLiteral("7"));
    }
    void TearDown() override
    {
        // The program goes first, while the fakes it points to and the members its confirm
        // callback uses are still alive.
        delegate.reset();
        // The board panel is one per process and was built on this test's
        // services: it goes with them, before another test loads a board.
        test::releaseProcessSingletons();
    }

    // Call this after setting up keyboard, defaults and session. It returns void because
    // ASSERT_TRUE can be used only in functions that do.
    void launch()
    {
        AppDelegate::Services s = test::quietServices(m_dir.path());
        s.pasteboard = &pasteboard;
        s.frontApplication = &front;
        s.keyboard = &keyboard;
        s.pasteLineOnItsOwnThread = false; // the in-memory keyboard is made for one thread
        s.defaults = &defaults;
        s.session = &session;
        s.loginItem = &loginItem;
        s.keyboardRetryStepMs = 50;
        // Keeps each question's detail text and replies with the value `answer` has at the time of
        // the call, so a test can decline one tap and accept the next.
        s.confirmClearAll = [this](const QString&, const QString& informative) {
            questions.append(informative);
            return answer;
        };
        s.clock = &clock;
        delegate = test::ComposedApp(s);
        ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    }

    // Replaces the history with `count` distinct texts, "item 0" onwards. It needs launch() first,
    // since the store is reached through the delegate.
    void fillHistory(int count)
    {
        QList<ClipboardItem> items;
        for (int i = 0; i < count; ++i)
            items.append(ClipboardItem::makeText(QStringLiteral("item %1").arg(i)));
        delegate->clipboardManager()->setItems(items);
    }

    // Reads the whole settings, changes one field and writes them back, so the other settings keep
    // their values.
    void setQuickWipe(bool on)
    {
        StoreSettings settings = delegate->clipboardManager()->settings();
        settings.quickWipeShortcutEnabled = on;
        delegate->clipboardManager()->setSettings(settings);
    }

    // Gives queued work three rounds, since handling one event can post another. It suits checks
    // that nothing happened, where there is no condition to wait for.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Compares rendered pixels with the plain icon, so any difference counts as a badge. Both
    // images are brought to one format first, as QImage also compares formats.
    bool trayIconBadged() const
    {
        const QImage image = delegate->statusItem()->icon().pixmap(32, 32).toImage();
        const QImage plain = StatusIcon::icon(false).pixmap(32, 32).toImage();
        return image.convertToFormat(QImage::Format_ARGB32) != plain.convertToFormat(QImage::Format_ARGB32);
    }

    // Declared before loginItem, whose initializer reads this path; members are initialized in
    // declaration order.
    QTemporaryDir m_dir;
    FakePasteboard pasteboard;
    FakeFrontApplication front;
    FakeGlobalKeyboard keyboard;
    UserDefaults defaults;
    test::FakeSessionInfo session;
    LoginItem loginItem{m_dir.path() + QStringLiteral("/autostart")};
    // Time for the watchdog moves when a test calls advance(), in milliseconds, so a minute's hold
    // takes no real minute.
    ManualClock clock;
    test::ComposedApp delegate;
    bool answer = true;
    QStringList questions;
};

TEST_F(KeyboardGuardsTest, AKeyboardHeldForAMinuteBadgesTheTrayIconUntilItIsLetGo)
{
    // Set before launch(), because the first log line expected below comes from start-up itself.
    keyboard.setOtherWindowHoldsKeyboardGrab(true);
    launch();
    EXPECT_TRUE(test::loggedText().contains(QStringLiteral("SECURE_INPUT_ACTIVE | active=true")));
    SecureInputWatchdog* watchdog = delegate->secureInputWatchdog();
    ASSERT_NE(watchdog, nullptr);
    EXPECT_TRUE(watchdog->isRunning());
    QSystemTrayIcon* tray = delegate->statusItem();

    // Ticks at 0, 10, 20, 30, 40 and 50 seconds, then leaves the clock at 60. The last tick saw a
    // hold of 50 seconds, still too short for a warning.
    for (int seconds = 0; seconds <= 50; seconds += 10) {
        watchdog->tick();
        clock.advance(10 * 1000);
    }
    EXPECT_EQ(tray->toolTip(), QStringLiteral("Quorvane"));
    EXPECT_FALSE(trayIconBadged());

    // This tick sees the hold at 60 seconds and raises the warning, logged as heldSeconds=60.
    watchdog->tick();
    EXPECT_EQ(tray->toolTip(),
              QStringLiteral("Keyboard input is blocked by another app \u2014 lock and unlock your screen to clear it"));
    EXPECT_TRUE(trayIconBadged());

    keyboard.setOtherWindowHoldsKeyboardGrab(false);
    // The clock stands at 70 when the release is noticed, hence heldSeconds=70 in the closing log
    // line.
    clock.advance(10 * 1000);
    watchdog->tick();
    EXPECT_EQ(tray->toolTip(), QStringLiteral("Quorvane"));
    EXPECT_FALSE(trayIconBadged());
    const QString log = test::loggedText();
    EXPECT_TRUE(log.contains(QStringLiteral("SECURE_INPUT_STUCK | heldSeconds=60")));
    EXPECT_TRUE(log.contains(QStringLiteral("SECURE_INPUT_ENDED | heldSeconds=70")));
    EXPECT_TRUE(log.contains(QStringLiteral("SECURE_INPUT_RELEASED")));
}

TEST_F(KeyboardGuardsTest, OurOwnOpenMenuNeverCountsAsAnotherProgramHoldingTheKeyboard)
{
    launch();
    SecureInputWatchdog* watchdog = delegate->secureInputWatchdog();
    QMenu* menu = delegate->statusItem()->contextMenu();
    ASSERT_NE(menu, nullptr);
    menu->popup(QPoint(20, 20));
    ASSERT_TRUE(test::waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, 30000));
    // An open menu holds the whole keyboard, and the keyboard cannot tell
    // whose menu it is.
    keyboard.setOtherWindowHoldsKeyboardGrab(true);

    // Eight ticks from 0 to 70 seconds, past the 60 at which the test above gets its warning.
    for (int seconds = 0; seconds <= 70; seconds += 10) {
        watchdog->tick();
        clock.advance(10 * 1000);
    }
    // Not just the warning is absent: no hold has begun, so time spent in our own menu cannot
    // count towards a later one.
    EXPECT_FALSE(watchdog->heldSince());
    EXPECT_FALSE(watchdog->isWarningActive());
    EXPECT_FALSE(trayIconBadged());
    EXPECT_FALSE(test::loggedText().contains(QStringLiteral("SECURE_INPUT_")));

    // The fake still reports the grab, so the closed menu is the one thing that differs at the
    // next tick.
    menu->close();
    ASSERT_TRUE(test::waitUntil([] { return QApplication::activePopupWidget() == nullptr; }, 30000));
    watchdog->tick();
    EXPECT_TRUE(watchdog->heldSince()) << "with our menu closed, a hold is another program's";
}

TEST_F(KeyboardGuardsTest, LosingTheCtrlVGrabAndGettingItBackAreRecorded)
{
    launch();
    SecureInputWatchdog* watchdog = delegate->secureInputWatchdog();
    watchdog->tick(); // learns that the grab is in place

    // The layout lost its V key: the monitor stops and the retries begin.
    keyboard.setGrabOutcome(kCtrlV, GrabStatus::Unavailable);
    keyboard.changeLayout();
    // The retries come while the manual clock stands still; advance() matters to the watchdog's
    // ticks, not to them.
    ASSERT_TRUE(test::waitUntil([&] { return test::loggedText().contains(QStringLiteral("EVENT_TAP_RETRY")); }, 30000));
    ASSERT_FALSE(delegate->keyMonitor()->isGrabInPlace());
    clock.advance(10 * 1000);
    watchdog->tick();
    EXPECT_TRUE(test::loggedText().contains(QStringLiteral("EVENT_TAP_DEAD | accessibility=granted")));

    // The next retry finds the key free again. The test does not restart the monitor itself.
    keyboard.setGrabOutcome(kCtrlV, GrabStatus::Grabbed);
    ASSERT_TRUE(test::waitUntil([&] { return delegate->keyMonitor()->isGrabInPlace(); }, 30000));
    clock.advance(10 * 1000);
    watchdog->tick();
    EXPECT_TRUE(test::loggedText().contains(QStringLiteral("EVENT_TAP_REVIVED | accessibility=granted")));
}

TEST_F(KeyboardGuardsTest, QuickWipeFollowsItsSettingOnTheDesktop)
{
    defaults.set(QStringLiteral("quickWipeShortcutEnabled"), true);
    launch();
    fillHistory(3);
    EXPECT_TRUE(keyboard.isGrabbed(kQuickWipe));
    // The X server's kill chord is never taken from it.
    EXPECT_FALSE(keyboard.isGrabbed(Qt::CTRL | Qt::ALT | Qt::Key_Backspace));

    // Declined: everything stays.
    answer = false;
    ASSERT_TRUE(keyboard.tap(kQuickWipe));
    // The question arrives through the event loop after tap() has returned. The settle() that
    // follows gives a wrongly started wipe the chance to show before the items are counted.
    ASSERT_TRUE(test::waitUntil([&] { return questions.size() == 1; }, 30000));
    settle();
    EXPECT_TRUE(questions.first().startsWith(QStringLiteral("Removes 3 items from Quorvane's history.")));
    EXPECT_EQ(delegate->clipboardManager()->items().size(), 3);

    answer = true;
    ASSERT_TRUE(keyboard.tap(kQuickWipe));
    ASSERT_TRUE(test::waitUntil([&] { return delegate->clipboardManager()->items().isEmpty(); }, 30000));
    // One question per tap: the earlier refusal is not remembered, and neither tap wipes without
    // asking.
    EXPECT_EQ(questions.size(), 2);

    // Switched off: the chord is left to other programs again.
    setQuickWipe(false);
    settle();
    EXPECT_FALSE(keyboard.isGrabbed(kQuickWipe));
    EXPECT_FALSE(keyboard.tap(kQuickWipe));
    EXPECT_FALSE(delegate->quickWipe()->isWatching());

    // Switching on again takes the chord back in the running program, without a new start.
    setQuickWipe(true);
    settle();
    EXPECT_TRUE(keyboard.isGrabbed(kQuickWipe));
}

TEST_F(KeyboardGuardsTest, QuickWipeWorksInOurOwnWindowsWithoutTheKeyboardMonitor)
{
    // No input control: no monitor, so no desktop-wide grab either.
    session.granted = false;
    launch();
    fillHistory(2);
    QLineEdit field(QStringLiteral("abc"));
    field.show();
    field.setFocus();

    QTest::keyClick(&field, Qt::Key_Backspace, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    settle();
    EXPECT_TRUE(questions.isEmpty()) << "off by default";

    setQuickWipe(true);
    // The same keys without Shift must not count as the chord, even with the setting on.
    QTest::keyClick(&field, Qt::Key_Backspace, Qt::ControlModifier | Qt::AltModifier);
    settle();
    EXPECT_TRUE(questions.isEmpty());

    answer = false;
    // The earlier strokes may have edited the field, so it gets a known text before the stroke
    // that counts.
    field.setText(QStringLiteral("abc"));
    QTest::keyClick(&field, Qt::Key_Backspace, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    settle();
    EXPECT_EQ(questions.size(), 1);
    // The chord asked its question and left the focused field's text alone, so it did not also act
    // as a Backspace there.
    EXPECT_EQ(field.text(), QStringLiteral("abc"));
    EXPECT_EQ(delegate->clipboardManager()->items().size(), 2);
}

} // namespace
