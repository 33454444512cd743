// The start-up sequence: what it records, what it registers once, when it
// relaunches, and that a failed relaunch leaves the program running.
#include "TestEnvironment.h"
#include "app/AppDelegate.h"
#include "platform/LoginItem.h"
#include "platform/SessionInfo.h"
#include "platform/UserDefaults.h"
#include "app/KeyboardMonitor.h"
#include "boards/BoardSession.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakeGlobalKeyboard.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeScreenLockWatcher.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "store/PasteboardWriter.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

class FakeSession : public SessionInfo {
public:
    bool granted = true;
    bool isInputControlGranted() override { return granted; }
    QString explanation() override { return granted ? QString() : QStringLiteral("no X11"); }
};

class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiagnosticLogger::shared().setLogDirectory(m_dir.path());
        QFile::remove(DiagnosticLogger::shared().logPath());
    }
    void TearDown() override { ClipboardManager::destroyShared(); }

    std::unique_ptr<AppDelegate> makeDelegate(const QString& build = QStringLiteral("7"))
    {
        AppDelegate::Services s;
        s.pasteboard = &pasteboard;
        s.frontApplication = &front;
        s.defaults = &defaults;
        s.session = &session;
        s.loginItem = &loginItem;
        s.supportDir = m_dir.path() + QStringLiteral("/support");
        s.tempDir = m_dir.path() + QStringLiteral("/tmp");
        s.buildNumber = build;
        s.programPath = QStringLiteral("/usr/bin/quorvane");
        s.accessibilityPollMs = 10;
        s.keyboard = &keyboard;
        s.screenLockWatcher = &lockWatcher;
        s.keyboardRetryStepMs = 5;
        s.notifyUser = [this](const QString& title, const QString& text) { notices.append(title + QStringLiteral(": ") + text); };
        s.askRestart = [this](const QString& title, const QString&) {
            restartOffers.append(title);
            return false;
        };
        s.spawn = [this](const QString& program, const QStringList& args) {
            spawned.append(program + QLatin1Char(' ') + args.join(QLatin1Char(' ')));
            return spawnSucceeds;
        };
        s.quit = [this] { ++quits; };
        return std::make_unique<AppDelegate>(s);
    }

    QString log()
    {
        return quorvane::test::loggedText();
    }

    QTemporaryDir m_dir;
    FakePasteboard pasteboard;
    FakeFrontApplication front;
    UserDefaults defaults;
    FakeSession session;
    FakeGlobalKeyboard keyboard;
    FakeScreenLockWatcher lockWatcher;
    QStringList notices;
    QStringList restartOffers;
    LoginItem loginItem{m_dir.path() + QStringLiteral("/autostart")};
    QStringList spawned;
    bool spawnSucceeds = true;
    int quits = 0;
};

TEST_F(AppDelegateTest, FirstStartRecordsTheBuildRegistersAutostartOnceAndStartsTheKeyboard)
{
    auto delegate = makeDelegate();
    QSignalSpy granted(delegate.get(), &AppDelegate::inputControlGranted);
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());

    EXPECT_EQ(defaults.stringValue(QStringLiteral("lastBootedBuildVersion")), QStringLiteral("7"));
    EXPECT_TRUE(loginItem.isRegistered());
    EXPECT_EQ(defaults.boolValue(QStringLiteral("hasSetInitialLoginItem")), true);
    EXPECT_EQ(granted.count(), 1);
    EXPECT_TRUE(ClipboardManager::exists());

    const QString text = log();
    const QStringList order{QStringLiteral("] APP_START |"), QStringLiteral("] APP_LAUNCH |"),
                            QStringLiteral("] ONBOARDING | step=showing_welcome"),
                            QStringLiteral("] ACCESSIBILITY | status=granted")};
    qsizetype at = 0;
    for (const QString& line : order) {
        const qsizetype found = text.indexOf(line, at);
        EXPECT_GE(found, at) << line.toStdString();
        at = found;
    }
    EXPECT_FALSE(text.contains(QStringLiteral("VERSION_CHANGE")));

    // The user removed the autostart entry: a later start leaves it removed.
    loginItem.unregister();
    ClipboardManager::destroyShared();
    makeDelegate()->applicationDidFinishLaunching();
    EXPECT_FALSE(loginItem.isRegistered());
}

TEST_F(AppDelegateTest, ChangedBuildRelaunchesOnceAfterThisProcessEnds)
{
    defaults.set(QStringLiteral("lastBootedBuildVersion"), QStringLiteral("6"));
    auto delegate = makeDelegate(QStringLiteral("7"));
    EXPECT_FALSE(delegate->applicationDidFinishLaunching());
    EXPECT_TRUE(log().contains(QStringLiteral("VERSION_CHANGE | from=6 to=7")));
    EXPECT_EQ(defaults.stringValue(QStringLiteral("lastBootedBuildVersion")), QStringLiteral("7"));
    EXPECT_FALSE(ClipboardManager::exists()); // start-up stopped before the store

    ASSERT_TRUE(test::waitUntil([&] { return quits == 1; }, 3000));
    ASSERT_EQ(spawned.size(), 1);
    EXPECT_EQ(spawned.first(), QStringLiteral("/usr/bin/quorvane --after-pid %1").arg(QCoreApplication::applicationPid()));
}

TEST_F(AppDelegateTest, RelaunchThatCannotStartKeepsThisProcessRunning)
{
    spawnSucceeds = false;
    auto delegate = makeDelegate();
    delegate->relaunchApp(QStringLiteral("user_restart_button"), 0.0);
    ASSERT_TRUE(test::waitUntil([&] { return spawned.size() == 1; }, 3000));
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(log().contains(QStringLiteral("ERROR | context=relaunch_failed error=user_restart_button")));
}

TEST_F(AppDelegateTest, LateGrantRelaunchesWhenOnboardingIsDone)
{
    defaults.set(QStringLiteral("hasCompletedOnboarding"), true);
    session.granted = false;
    auto delegate = makeDelegate();
    QSignalSpy granted(delegate.get(), &AppDelegate::inputControlGranted);
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    EXPECT_TRUE(log().contains(QStringLiteral("STARTUP_CHECK | onboarding=completed")));
    EXPECT_TRUE(log().contains(QStringLiteral("ACCESSIBILITY | status=revoked")));
    EXPECT_EQ(granted.count(), 0);

    session.granted = true;
    ASSERT_TRUE(test::waitUntil([&] { return quits == 1; }, 3000));
    EXPECT_TRUE(log().contains(QStringLiteral("ACCESSIBILITY_RELAUNCH | reason=mid_session_grant")));
    // The poll itself never starts the keyboard: the fresh process does.
    EXPECT_EQ(granted.count(), 0);
}

TEST_F(AppDelegateTest, KeyboardMonitorStartsAndAHoldAsksForThePicker)
{
    defaults.set(QStringLiteral("hasCompletedOnboarding"), true);
    auto delegate = makeDelegate();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    ASSERT_NE(delegate->keyMonitor(), nullptr);
    EXPECT_TRUE(delegate->keyMonitor()->isMonitoring());
    EXPECT_TRUE(log().contains(QStringLiteral("result=created retry=0")));

    ASSERT_TRUE(keyboard.press(Qt::CTRL | Qt::Key_V));
    ASSERT_TRUE(test::waitUntil([&] { return delegate->pickerWindow() != nullptr; }, 3000));
    EXPECT_TRUE(log().contains(QStringLiteral("PICKER_OPEN | items=0")));
    keyboard.release(Qt::CTRL | Qt::Key_V);
    EXPECT_EQ(defaults.boolValue(QStringLiteral("hasSeenHoldCmdVHint")), true);
}

TEST_F(AppDelegateTest, ABoardChordPastesTheBoardItemIntoTheFrontWindow)
{
    auto delegate = makeDelegate();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    ASSERT_TRUE(delegate->keyMonitor() && delegate->keyMonitor()->isMonitoring());
    BoardSession& board = BoardSession::shared();
    board.setItems({ClipboardItem::makeText(QStringLiteral("first")), ClipboardItem::makeText(QStringLiteral("second"))});
    board.start();

    ASSERT_TRUE(keyboard.tap(Qt::META | Qt::ALT | Qt::Key_2));
    EXPECT_TRUE(quorvane::test::waitUntil([&] { return !keyboard.postedStrokes().isEmpty(); }, 5000));
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{Qt::CTRL | Qt::Key_V});
    const auto written = pasteboard.lastWritten();
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->value(PasteboardWriter::plainTextType()), QByteArray("second"));

    board.setActive(false);
    board.setItems({});
}

TEST_F(AppDelegateTest, ShortcutTakenIsReportedRetriedAndEndsInARestartOffer)
{
    keyboard.setGrabOutcome(Qt::CTRL | Qt::Key_V, GrabStatus::TakenByAnotherProgram);
    auto delegate = makeDelegate();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());

    // Told at once, not once per retry.
    ASSERT_TRUE(test::waitUntil([&] { return !notices.isEmpty(); }, 3000));
    EXPECT_TRUE(notices.first().startsWith(QStringLiteral("Shortcut Taken: ")));
    EXPECT_TRUE(notices.first().contains(QStringLiteral("Ctrl+V")));

    ASSERT_TRUE(test::waitUntil([&] { return restartOffers.size() == 1; }, 5000));
    const QString text = log();
    for (int attempt = 1; attempt <= 5; ++attempt)
        EXPECT_TRUE(text.contains(QStringLiteral("EVENT_TAP_RETRY | attempt=%1/5").arg(attempt)));
    EXPECT_TRUE(text.contains(QStringLiteral("ERROR | context=event_tap_exhausted error=Failed after 5 retries")));
    EXPECT_EQ(notices.size(), 1);
    EXPECT_EQ(quits, 0); // "Later" keeps the program running
}

TEST_F(AppDelegateTest, RetrySucceedsOnceTheOtherProgramLetsGo)
{
    keyboard.setGrabOutcome(Qt::CTRL | Qt::Key_V, GrabStatus::TakenByAnotherProgram);
    auto delegate = makeDelegate();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    keyboard.setGrabOutcome(Qt::CTRL | Qt::Key_V, GrabStatus::Grabbed);
    ASSERT_TRUE(test::waitUntil([&] { return delegate->keyMonitor() && delegate->keyMonitor()->isMonitoring(); }, 3000));
    EXPECT_TRUE(log().contains(QStringLiteral("result=created retry=1")));
    EXPECT_TRUE(restartOffers.isEmpty());
}

TEST_F(AppDelegateTest, HintFlagIsMigratedOnlyWhenAbsent)
{
    defaults.set(QStringLiteral("hasCompletedOnboarding"), true);
    makeDelegate()->applicationDidFinishLaunching();
    EXPECT_EQ(defaults.boolValue(QStringLiteral("hasSeenHoldCmdVHint")), true);

    ClipboardManager::destroyShared();
    defaults.set(QStringLiteral("hasSeenHoldCmdVHint"), false);
    makeDelegate()->applicationDidFinishLaunching();
    EXPECT_EQ(defaults.boolValue(QStringLiteral("hasSeenHoldCmdVHint")), false);
}

TEST_F(AppDelegateTest, AScreenLockReachesTheStoreWhichClearsTheClipboardWhenAsked)
{
    defaults.set(QStringLiteral("clearOnScreenLock"), true);
    auto delegate = makeDelegate();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    EXPECT_EQ(lockWatcher.startCount(), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("SCREEN_LOCK_WATCH | sources=fake")));

    PasteboardContents secret;
    secret.types = {QStringLiteral("text/plain")};
    secret.text = QStringLiteral("secret");
    pasteboard.simulateCopy(secret);
    ASSERT_TRUE(lockWatcher.lock());
    EXPECT_FALSE(pasteboard.contents().text);
    EXPECT_TRUE(log().contains(QStringLiteral("CLIPBOARD_AUTOCLEARED | trigger=screen_lock")));
}

TEST_F(AppDelegateTest, NothingToWatchForLocksIsLoggedOnceAndStartUpGoesOn)
{
    lockWatcher.setSources({});
    auto delegate = makeDelegate();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    EXPECT_EQ(log().count(QStringLiteral("SCREEN_LOCK_WATCH")), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("SCREEN_LOCK_WATCH | sources=none")));
    EXPECT_TRUE(log().contains(QStringLiteral("ACCESSIBILITY | status=granted")));
}

} // namespace
