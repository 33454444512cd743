// The start-up sequence: what it records, what it registers once, when it
// relaunches, and that a failed relaunch leaves the program running; the
// tray icon's clicks, a second start, and the kinds of its messages.
#include "FakeSessionInfo.h"
#include "FullDisk.h"
#include "TestEnvironment.h"
#include "ComposedApp.h"
#include "ComposedApp.h"
#include "app/AppDelegate.h"
#include "platform/ClipboardServer.h"
#include "boards/BoardArchive.h"
#include "boards/BoardStore.h"
#include "platform/LoginItem.h"
#include "platform/SessionInfo.h"
#include "platform/UserDefaults.h"
#include "app/KeyboardMonitor.h"
#include "onboarding/FirstUseHintWindow.h"
#include "ui/FloatingCardWindow.h"
#include "onboarding/QuickGuideWindow.h"
#include "onboarding/WelcomeWindow.h"
#include "ui/AppNotifications.h"
#include "boards/BoardSession.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakeGlobalKeyboard.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeScreenLockWatcher.h"
#include "platform/fake/FakeWindowDesktops.h"
#include "picker/PickerWindow.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "store/PasteboardWriter.h"
#include "boards/BoardSaveFlow.h"
#include "boards/ui/BoardOverlayView.h"
#include "boards/ui/BoardOverlayWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Label and content are the same text, which is enough where a test tells items apart by what gets
// pasted.
BoardItem boardText(const QString& text)
{
    BoardItem item;
    item.content = text;
    item.label = text;
    return item;
}

// Builds programs on fakes and recording callbacks. A test sets defaults, keyboard or session,
// calls makeDelegate() and applicationDidFinishLaunching(), then reads the log and the recorded
// lists. Defaults, login item and folder belong to the fixture, so a second makeDelegate() in one
// test acts as the next start on the same profile, once ClipboardManager::destroyShared() has
// removed the earlier store.
class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiagnosticLogger::shared().setLogDirectory(m_dir.path());
        // Tests search the whole log and count its lines, so each begins without an earlier one.
        QFile::remove(DiagnosticLogger::shared().logPath());
    }
    void TearDown() override
    {
        // The board panel is one per process and was built on this test's
        // services: it goes with them, before another test loads a board.
        BoardOverlayWindow::shared().close();
        // No event loop is running here to carry out deferred deletions. They are delivered by
        // hand so that closed widgets are gone before the two stores are destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClipboardManager::destroyShared();
        BoardStore::destroyShared();
    }

    // Composes a program but does not start it, so that a test can attach signal spies first. The
    // delegate lives in the test body and is therefore gone before TearDown() runs.
    test::ComposedApp makeDelegate(const QString& build = QStringLiteral("7"))
    {
        AppDelegate::Services s;
        s.pasteboard = &pasteboard;
        s.frontApplication = &front;
        // Reads the pointer at this moment: a test that wants file-backed settings must redirect
        // `settings` before calling makeDelegate().
        s.defaults = settings;
        s.session = &session;
        s.loginItem = &loginItem;
        s.supportDir = m_dir.path() + QStringLiteral("/support");
        s.tempDir = m_dir.path() + QStringLiteral("/tmp");
        s.buildNumber = build;
        s.programPath = QStringLiteral("/usr/bin/quorvane");
        // A short poll, so that a permission granted in mid-session is noticed within milliseconds
        // of real time.
        s.accessibilityPollMs = 10;
        s.keyboard = &keyboard;
        s.pasteLineOnItsOwnThread = false; // the in-memory keyboard is made for one thread
        s.screenLockWatcher = &lockWatcher;
        s.windowDesktops = &desktops;
        // Short steps let all five retries run out quickly in the tests that wait for the restart
        // offer.
        s.keyboardRetryStepMs = 5;
        // Text and kind are appended together, so the last entry of each list describes the same
        // message.
        s.notifyUser = [this](NoticeKind kind, const QString& title, const QString& text) {
            notices.append(title + QStringLiteral(": ") + text);
            noticeKinds.append(kind);
        };
        // Kept apart from `notices`, so that a test can tell a tray message from a message box.
        s.notifyTray = [this](const QString& title, const QString& text) { trayNotices.append(title + QStringLiteral(": ") + text); };
        // Answers as "Later" would: the offer is recorded and no restart follows from it.
        s.askRestart = [this](const QString& title, const QString&) {
            restartOffers.append(title);
            return false;
        };
        // Records the command as one line, program and arguments joined by spaces, even when it
        // then reports failure. `spawnSucceeds` is read at the call, so a test can set it before
        // or after composing.
        s.spawn = [this](const QString& program, const QStringList& args) {
            spawned.append(program + QLatin1Char(' ') + args.join(QLatin1Char(' ')));
            return spawnSucceeds;
        };
        // Counts instead of ending the process, so a test can go on after a quit and even see a
        // second one.
        s.quit = [this] { ++quits; };
        return test::ComposedApp(s);
    }

    QString log()
    {
        return quorvane::test::loggedText();
    }

    // Must stay above loginItem, whose initializer builds its folder from this path.
    QTemporaryDir m_dir;
    FakePasteboard pasteboard;
    FakeFrontApplication front;
    UserDefaults defaults;
    // Points at the in-memory defaults unless a test redirects it. The replacement has to outlive
    // the delegate, which the tests ensure by declaring it first.
    UserDefaults* settings = &defaults;
    test::FakeSessionInfo session;
    FakeGlobalKeyboard keyboard;
    FakeScreenLockWatcher lockWatcher;
    FakeWindowDesktops desktops;
    QStringList notices;
    QList<NoticeKind> noticeKinds;
    QStringList trayNotices;
    QStringList restartOffers;
    LoginItem loginItem{m_dir.path() + QStringLiteral("/autostart")};
    QStringList spawned;
    bool spawnSucceeds = true;
    int quits = 0;
};

// Starts on an empty profile. With no build stored there is nothing to compare with, so the start
// records "7" and goes on, without a VERSION_CHANGE line.
TEST_F(AppDelegateTest, FirstStartRecordsTheBuildRegistersAutostartOnceAndStartsTheKeyboard)
{
    auto delegate = makeDelegate();
    // Attached before the start, because the signal is expected to have fired by the time
    // applicationDidFinishLaunching() returns.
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
    // Each search begins where the last one matched, so the lines must appear in this order. An
    // absent line gives -1, which is below `at` and fails the check.
    qsizetype at = 0;
    for (const QString& line : order) {
        const qsizetype found = text.indexOf(line, at);
        EXPECT_GE(found, at) << line.toStdString();
        at = found;
    }
    EXPECT_FALSE(text.contains(QStringLiteral("VERSION_CHANGE")));
    ASSERT_NE(delegate->welcomeWindow(), nullptr);
    EXPECT_TRUE(delegate->welcomeWindow()->isVisible());

    // The user removed the autostart entry: a later start leaves it removed.
    loginItem.unregister();
    ClipboardManager::destroyShared();
    // The flag hasSetInitialLoginItem is still true in the shared defaults, and it decides here,
    // not whether the entry exists. The temporary delegate ends with this statement.
    makeDelegate()->applicationDidFinishLaunching();
    EXPECT_FALSE(loginItem.isRegistered());
}

// An autostart entry that could not be written is not marked as done: the
// next start tries again.
TEST_F(AppDelegateTest, AutostartThatCannotBeWrittenIsTriedAgainAtTheNextStart)
{
    // A plain file takes the path that loginItem uses as its folder, so no entry can be created
    // inside it.
    QFile blocker(m_dir.path() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    makeDelegate()->applicationDidFinishLaunching();
    EXPECT_FALSE(loginItem.isRegistered());
    // Absent and false are both accepted; what matters is that the flag does not read true after a
    // failure.
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("hasSetInitialLoginItem")).value_or(false));
    EXPECT_TRUE(log().contains(QStringLiteral("ERROR | context=login_item_register")));

    QFile::remove(blocker.fileName());
    ClipboardManager::destroyShared();
    makeDelegate()->applicationDidFinishLaunching();
    EXPECT_TRUE(loginItem.isRegistered());
    EXPECT_EQ(defaults.boolValue(QStringLiteral("hasSetInitialLoginItem")), true);
}

// Problems with the stored files reach the user from the tray, in plain
// words naming the file kept aside, once per kind of problem.
TEST_F(AppDelegateTest, StoredFileProblemsAreToldFromTheTrayOncePerKind)
{
    const QString settingsFile = m_dir.path() + QStringLiteral("/config/settings.json");
    QDir().mkpath(m_dir.path() + QStringLiteral("/config"));
    QFile damagedSettings(settingsFile);
    ASSERT_TRUE(damagedSettings.open(QIODevice::WriteOnly));
    // Neither this text nor the cut-off array written to the history below parses as JSON. Both
    // files have to be on disk before the settings object and the store read them.
    damagedSettings.write("{ not json");
    damagedSettings.close();
    const QString historyDir = m_dir.path() + QStringLiteral("/support/ClipboardHistory");
    QDir().mkpath(historyDir);
    QFile damagedHistory(historyDir + QStringLiteral("/history.json"));
    ASSERT_TRUE(damagedHistory.open(QIODevice::WriteOnly));
    damagedHistory.write("[{\"id\"");
    damagedHistory.close();

    UserDefaults fileSettings(settingsFile);
    // From here makeDelegate() hands out the file-backed settings, whose load problem is already
    // known when the program starts.
    settings = &fileSettings;
    auto delegate = makeDelegate();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    // Two messages are expected, one for the settings and one for the history. They arrive through
    // the event loop, in no promised order, so the checks below search the joined text.
    ASSERT_TRUE(test::waitUntil([&] { return trayNotices.size() == 2; }));
    const QString joined = trayNotices.join(QLatin1Char('\n'));
    EXPECT_TRUE(joined.contains(*fileSettings.loadProblem())) << joined.toStdString();
    EXPECT_TRUE(joined.contains(*delegate->clipboardManager()->historyKeptAsidePath())) << joined.toStdString();

    // The disk fills: each failing save would tell again, but only the
    // first does, for the history as for the settings.
    ClipboardManager* store = delegate->clipboardManager();
    // Ten thousand characters make the history file far larger than the 1024 bytes allowed below,
    // so each save of it must fail.
    store->setItems({ClipboardItem::makeText(QStringLiteral("x").repeated(10000))});
    {
        // The limit holds to the closing brace, after which files can grow again.
        test::FileSizeLimit limit(1024);
        for (int i = 0; i < 3; ++i) {
            store->saveClipboardHistory();
            // The write runs in the background. Without this wait it could happen after the limit
            // is lifted, and succeed.
            store->waitForHistoryWrites();
            // Lengths of 2000, 2001 and 2002 make each round a real change, and each is already
            // over the limit.
            fileSettings.set(QStringLiteral("filler"), QStringLiteral("y").repeated(2000 + i));
            fileSettings.waitForWrites(); // within the limit
        }
    }
    // Two messages from loading plus one per kind of failed save make four, although six saves
    // failed.
    ASSERT_TRUE(test::waitUntil([&] { return trayNotices.size() == 4; }));
    // Gives a surplus message the chance to arrive before the count is checked again.
    QCoreApplication::processEvents();
    EXPECT_EQ(trayNotices.size(), 4);
    // Either failure may be told first, so the history's message may be the third or the fourth.
    EXPECT_TRUE(trayNotices[2].startsWith(QStringLiteral("Clipboard History Not Saved: ")) ||
                trayNotices[3].startsWith(QStringLiteral("Clipboard History Not Saved: ")));
    EXPECT_TRUE(trayNotices.join(QString()).contains(QStringLiteral("Settings Not Saved: ")));
    EXPECT_TRUE(notices.isEmpty()) << "no message box for these";
}

// Quitting (from the tray, or at the session's end) writes the settings'
// last change before the program ends, and tells at once when it could
// not: the settings are written on a thread of their own, which the end of
// the program would otherwise cut short.
TEST_F(AppDelegateTest, AQuitWritesTheLastChangeOfTheSettingsFirst)
{
    const QString settingsFile = m_dir.path() + QStringLiteral("/config/settings.json");
    UserDefaults fileSettings(settingsFile);
    settings = &fileSettings;
    auto delegate = makeDelegate();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    // Reads the file itself rather than the object in memory, because the point is what would
    // survive the end of the program. Values lie under "values", each wrapped in an object named
    // by its type, here "string". An unreadable file yields an empty value.
    const auto onDisk = [&](const QString& key) {
        QFile file(settingsFile);
        return file.open(QIODevice::ReadOnly)
            ? QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("values")).toObject().value(key)
            : QJsonValue();
    };

    fileSettings.set(QStringLiteral("pickerLastTab"), QStringLiteral("snippets"));
    // No waiting follows: the change must be on disk by the time this call returns.
    delegate->completePendingWrites();
    EXPECT_EQ(onDisk(QStringLiteral("pickerLastTab")).toObject().value(QStringLiteral("string")).toString(),
              QStringLiteral("snippets"));

    // Declared after the delegate and so destroyed before it, which lifts the limit before the
    // program is taken down.
    test::FileSizeLimit limit(1024);
    fileSettings.set(QStringLiteral("filler"), QStringLiteral("y").repeated(4000));
    delegate->completePendingWrites();
    // The failure is known as soon as completePendingWrites() returns, with no event handling in
    // between.
    EXPECT_TRUE(fileSettings.lastWriteError());
}

TEST_F(AppDelegateTest, ChangedBuildRelaunchesOnceAfterThisProcessEnds)
{
    // The stored build is 6 and the program is composed as 7, which start-up takes as a version
    // change.
    defaults.set(QStringLiteral("lastBootedBuildVersion"), QStringLiteral("6"));
    auto delegate = makeDelegate(QStringLiteral("7"));
    // False means that this process did not finish starting. The relaunch itself comes later,
    // through the event loop.
    EXPECT_FALSE(delegate->applicationDidFinishLaunching());
    EXPECT_TRUE(log().contains(QStringLiteral("VERSION_CHANGE | from=6 to=7")));
    // The new build is stored before the relaunch happens. The fresh process then finds 7 equal to
    // 7 and starts normally, instead of relaunching without end.
    EXPECT_EQ(defaults.stringValue(QStringLiteral("lastBootedBuildVersion")), QStringLiteral("7"));
    EXPECT_FALSE(ClipboardManager::exists()); // start-up stopped before the store

    ASSERT_TRUE(test::waitUntil([&] { return quits == 1; }, 30000));
    ASSERT_EQ(spawned.size(), 1);
    // The command carries this process's id, so the new process knows which one it follows.
    EXPECT_EQ(spawned.first(), QStringLiteral("/usr/bin/quorvane --after-pid %1").arg(QCoreApplication::applicationPid()));
}

TEST_F(AppDelegateTest, ChangedBuildWhoseRelaunchCannotStartFinishesStartingThisProcess)
{
    spawnSucceeds = false;
    defaults.set(QStringLiteral("lastBootedBuildVersion"), QStringLiteral("6"));
    auto delegate = makeDelegate(QStringLiteral("7"));
    // The result is still false, since the failed spawn is discovered after this call. The rest of
    // the start-up then runs from the event loop.
    EXPECT_FALSE(delegate->applicationDidFinishLaunching());

    // This process keeps the single-instance socket, so it must become the
    // whole program: store, tray and keyboard.
    ASSERT_TRUE(test::waitUntil([&] { return ClipboardManager::exists(); }, 30000));
    // One attempt was made and not repeated, and the program did not quit after it.
    EXPECT_EQ(spawned.size(), 1);
    EXPECT_EQ(quits, 0);
    EXPECT_NE(delegate->statusItem(), nullptr);
    ASSERT_NE(delegate->keyMonitor(), nullptr);
    EXPECT_TRUE(delegate->keyMonitor()->isMonitoring());
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("ERROR | context=relaunch_failed error=version_change")));
    // Shows that the start-up resumed after the failure. An absent status line would give -1 and
    // fail as well.
    EXPECT_LT(text.indexOf(QStringLiteral("relaunch_failed")), text.indexOf(QStringLiteral("ACCESSIBILITY | status=granted")));
    // The build stays recorded although the relaunch failed, so the next start does not treat it
    // as changed again.
    EXPECT_EQ(defaults.stringValue(QStringLiteral("lastBootedBuildVersion")), QStringLiteral("7"));
}

TEST_F(AppDelegateTest, RelaunchThatCannotStartKeepsThisProcessRunning)
{
    spawnSucceeds = false;
    auto delegate = makeDelegate();
    // Called without a start-up before it, and with no delay. The reason given here reappears as
    // the error in the log.
    delegate->relaunchApp(QStringLiteral("user_restart_button"), 0.0);
    ASSERT_TRUE(test::waitUntil([&] { return spawned.size() == 1; }, 30000));
    // Gives a wrongly queued quit the chance to run, so that the zero below means something.
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(log().contains(QStringLiteral("ERROR | context=relaunch_failed error=user_restart_button")));
}

TEST_F(AppDelegateTest, LateGrantRelaunchesWhenOnboardingIsDone)
{
    defaults.set(QStringLiteral("hasCompletedOnboarding"), true);
    // The program starts without permission, so start-up completes but logs "revoked" and leaves
    // the keyboard alone.
    session.granted = false;
    auto delegate = makeDelegate();
    QSignalSpy granted(delegate.get(), &AppDelegate::inputControlGranted);
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    EXPECT_TRUE(log().contains(QStringLiteral("STARTUP_CHECK | onboarding=completed")));
    EXPECT_TRUE(log().contains(QStringLiteral("ACCESSIBILITY | status=revoked")));
    EXPECT_EQ(granted.count(), 0);

    // Nothing is signalled: the program has to find the change through its 10 ms poll.
    session.granted = true;
    ASSERT_TRUE(test::waitUntil([&] { return quits == 1; }, 30000));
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
    // A retry number of 0 means that the first attempt got the grab.
    EXPECT_TRUE(log().contains(QStringLiteral("result=created retry=0")));

    // The key stays down until release() below; a press that lasts is what makes it a hold rather
    // than a tap.
    ASSERT_TRUE(keyboard.press(Qt::CTRL | Qt::Key_V));
    ASSERT_TRUE(test::waitUntil([&] { return delegate->pickerWindow() != nullptr; }, 30000));
    // The count is the store's, which is empty in this test.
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
    board.setItems({boardText(QStringLiteral("first")), boardText(QStringLiteral("second"))});
    board.start();

    // The digit counts from one: key 2 takes the second item, whose text is "second".
    ASSERT_TRUE(keyboard.tap(Qt::META | Qt::ALT | Qt::Key_2));
    EXPECT_TRUE(quorvane::test::waitUntil([&] { return !keyboard.postedStrokes().isEmpty(); }, 30000));
    // The item travels by the clipboard: its text is written there, and then a single Ctrl+V is
    // typed into the front window.
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{Qt::CTRL | Qt::Key_V});
    const auto written = pasteboard.server()->current(ClipboardServer::Selection::clipboard);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->payload.value(PasteboardWriter::plainTextType()), QByteArray("second"));

    // The session is shared by the whole process and TearDown() does not reset it, so the test
    // leaves it inactive and empty for the next one.
    board.setActive(false);
    board.setItems({});
}

// The running composition, with fakes only at the platform ports: the
// picker that a held Ctrl+V opens works on the program's store, and a pick
// goes through the store's paste to the window the user came from, where
// the keyboard monitor types Ctrl+V.
TEST_F(AppDelegateTest, APickFromThePickerTheHoldOpensIsWrittenAndPastedIntoTheFrontWindow)
{
    const FrontApp editor{7001, QStringLiteral("Text Editor"), QStringLiteral("TextEditor"),
                          QStringLiteral("texteditor"), 42};
    front.addWindow(editor);
    // Must precede the hold, since the picker remembers the window that was in front as it opened.
    front.setFrontmost(editor);
    defaults.set(QStringLiteral("hasCompletedOnboarding"), true);
    auto delegate = makeDelegate();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    ClipboardManager* store = delegate->clipboardManager();
    ASSERT_NE(store, nullptr);
    // The first item is the newest. The test picks the other one, so that pasting the top of the
    // history would not pass.
    store->setItems({ClipboardItem::makeText(QStringLiteral("the newest")),
                     ClipboardItem::makeText(QStringLiteral("an older one"))});

    ASSERT_TRUE(keyboard.press(Qt::CTRL | Qt::Key_V));
    // Existence is not enough: the keys below go to the window's native handle, so it must be on
    // screen first.
    ASSERT_TRUE(test::waitUntil([&] {
        return delegate->pickerWindow() && delegate->pickerWindow()->window()->isVisible();
    }, 30000));
    keyboard.release(Qt::CTRL | Qt::Key_V);
    PickerWindow* picker = delegate->pickerWindow();
    EXPECT_EQ(picker->previousApp()->windowId, editor.windowId);
    // The picker's own window was passed to the desktop service exactly once.
    EXPECT_EQ(desktops.asked(), QList<quint64>{quint64(picker->window()->winId())});
    // Whatever was typed up to here is dropped, so the list below holds the strokes of the pick
    // alone.
    keyboard.clearPostedStrokes();

    // The window manager gives the editor the keyboard back as the picker goes.
    keyboard.setFocusedWindow(GlobalKeyboard::FocusedWindow{editor.windowId, editor.pid, editor.bundleId});
    QTest::keyClick(picker->window()->windowHandle(), Qt::Key_Down);
    QTest::keyClick(picker->window()->windowHandle(), Qt::Key_Down);
    QTest::keyClick(picker->window()->windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return !keyboard.postedStrokes().isEmpty(); }, 30000))
        << "the paste line types the paste";
    EXPECT_EQ(keyboard.postedStrokes(), QList<KeyChord>{Qt::CTRL | Qt::Key_V});
    const auto written = pasteboard.server()->current(ClipboardServer::Selection::clipboard);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->payload.plainText, QStringLiteral("an older one")) << "the item the user chose";
    // The editor was activated once, by the window id remembered at opening.
    EXPECT_EQ(front.activations(), QList<quint64>{editor.windowId});
    EXPECT_FALSE(picker->window()->isVisible());
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("PICKER_CLOSE | reason=select")));
    // The picker has to be closed before the paste is typed, or the stroke could land in the
    // picker instead of the editor.
    EXPECT_LT(text.indexOf(QStringLiteral("PICKER_CLOSE | reason=select")),
              text.indexOf(QStringLiteral("SYNTH_PASTE | kind=pick")));
}

TEST_F(AppDelegateTest, ShortcutTakenIsReportedRetriedAndEndsInARestartOffer)
{
    keyboard.setGrabOutcome(Qt::CTRL | Qt::Key_V, GrabStatus::TakenByAnotherProgram);
    auto delegate = makeDelegate();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());

    // Told at once, not once per retry.
    ASSERT_TRUE(test::waitUntil([&] { return !notices.isEmpty(); }, 30000));
    EXPECT_TRUE(notices.first().startsWith(QStringLiteral("Shortcut Taken: ")));
    EXPECT_TRUE(notices.first().contains(QStringLiteral("Ctrl+V")));

    ASSERT_TRUE(test::waitUntil([&] { return restartOffers.size() == 1; }, 30000));
    const QString text = log();
    // The retries are numbered 1/5 to 5/5, and each must have left its own line before the
    // exhausted error.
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
    // The attempt made during start-up has already failed. The chord is freed before the event
    // loop runs again, so the first retry gets it and the log says retry=1.
    keyboard.setGrabOutcome(Qt::CTRL | Qt::Key_V, GrabStatus::Grabbed);
    ASSERT_TRUE(test::waitUntil([&] { return delegate->keyMonitor() && delegate->keyMonitor()->isMonitoring(); }, 30000));
    EXPECT_TRUE(log().contains(QStringLiteral("result=created retry=1")));
    EXPECT_TRUE(restartOffers.isEmpty());
}

TEST_F(AppDelegateTest, HintFlagIsMigratedOnlyWhenAbsent)
{
    // The flag for the hint is absent here. For a profile that has finished onboarding, start-up
    // fills it in as already seen.
    defaults.set(QStringLiteral("hasCompletedOnboarding"), true);
    makeDelegate()->applicationDidFinishLaunching();
    EXPECT_EQ(defaults.boolValue(QStringLiteral("hasSeenHoldCmdVHint")), true);

    ClipboardManager::destroyShared();
    // Now the flag exists and says false. The second start must keep it, so the migration depends
    // on absence and not on the value.
    defaults.set(QStringLiteral("hasSeenHoldCmdVHint"), false);
    makeDelegate()->applicationDidFinishLaunching();
    EXPECT_EQ(defaults.boolValue(QStringLiteral("hasSeenHoldCmdVHint")), false);
}

TEST_F(AppDelegateTest, AScreenLockReachesTheStoreWhichClearsTheClipboardWhenAsked)
{
    // Set before start-up; without this setting the clipboard would not be cleared on a lock.
    defaults.set(QStringLiteral("clearOnScreenLock"), true);
    auto delegate = makeDelegate();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    EXPECT_EQ(lockWatcher.startCount(), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("SCREEN_LOCK_WATCH | sources=fake")));

    PasteboardContents secret;
    secret.types = {QStringLiteral("text/plain")};
    secret.text = QStringLiteral("secret");
    // Puts the text on the pasteboard as a copy made by another program would.
    pasteboard.simulateCopy(secret);
    ASSERT_TRUE(lockWatcher.lock());
    // Checked without handling events: the clipboard is already empty when lock() returns.
    EXPECT_FALSE(pasteboard.contents().text);
    EXPECT_TRUE(log().contains(QStringLiteral("CLIPBOARD_AUTOCLEARED | trigger=screen_lock")));
}

TEST_F(AppDelegateTest, NothingToWatchForLocksIsLoggedOnceAndStartUpGoesOn)
{
    // An empty list leaves the watcher with nothing to listen to. The granted line checked last
    // shows that start-up got past that step.
    lockWatcher.setSources({});
    auto delegate = makeDelegate();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    EXPECT_EQ(log().count(QStringLiteral("SCREEN_LOCK_WATCH")), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("SCREEN_LOCK_WATCH | sources=none")));
    EXPECT_TRUE(log().contains(QStringLiteral("ACCESSIBILITY | status=granted")));
}

TEST_F(AppDelegateTest, ALeftClickOnTheTrayIconOpensTheMenu)
{
    auto delegate = makeDelegate();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    QMenu* menu = delegate->statusMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(delegate->statusItem()->contextMenu(), menu);
    EXPECT_FALSE(menu->isVisible());

    // Emits the icon's signal directly, so the test needs no desktop that shows a tray.
    Q_EMIT delegate->statusItem()->activated(QSystemTrayIcon::Trigger);
    ASSERT_TRUE(test::waitUntil([&] { return menu->isVisible(); }, 30000));
    // Built as it opened: the same entries a right click shows.
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Open Quorvane"));
    menu->hide();
}

TEST_F(AppDelegateTest, TrayMenuEntriesAndTheWindowsCarryNamesAndTheLogo)
{
    auto delegate = makeDelegate();
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    // An icon can be non-null and still draw nothing, so a rendered size is checked as well.
    EXPECT_FALSE(QApplication::windowIcon().pixmap(32, 32).isNull());
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    EXPECT_FALSE(delegate->statusItem()->icon().isNull());

    QMenu* menu = delegate->statusMenu();
    // Collects the tray menu and its direct submenus. Two in all means one submenu, and both go
    // through the same checks.
    QList<QMenu*> menus{menu};
    for (QAction* action : menu->actions())
        if (action->menu())
            menus << action->menu();
    ASSERT_EQ(menus.size(), 2) << "the pause submenu";
    for (QMenu* m : menus) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(m);
        ASSERT_NE(iface, nullptr);
        int named = 0;
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface* child = iface->child(i);
            // Separators have no name to read out, so they are passed over and not counted.
            if (child->role() == QAccessible::Separator)
                continue;
            EXPECT_FALSE(child->text(QAccessible::Name).trimmed().isEmpty()) << i;
            ++named;
        }
        // A menu without entries would pass the loop unseen; the minimum of four named ones rules
        // that out.
        EXPECT_GE(named, 4);
    }
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(menu)->text(QAccessible::Name).isEmpty());
}

TEST_F(AppDelegateTest, ASecondStartOpensThePickerOnceStartUpIsDone)
{
    // While a relaunch is pending there is no store and nothing to show.
    defaults.set(QStringLiteral("lastBootedBuildVersion"), QStringLiteral("6"));
    auto pending = makeDelegate(QStringLiteral("7"));
    EXPECT_FALSE(pending->applicationDidFinishLaunching());
    // Start-up has stopped for the relaunch, so a request to show the program must be ignored
    // rather than open a picker without a store.
    pending->handleReopen();
    EXPECT_EQ(pending->pickerWindow(), nullptr);
    // The first program goes before the second is composed on the same defaults. Those already
    // hold build 7, so the second start sees no change and completes.
    pending.reset();

    auto delegate = makeDelegate(QStringLiteral("7"));
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    delegate->handleReopen();
    ASSERT_NE(delegate->pickerWindow(), nullptr);
    EXPECT_TRUE(test::waitUntil([] { return PickerWindow::isOnScreen(); }, 30000));
    EXPECT_TRUE(log().contains(QStringLiteral("PICKER_OPEN | items=0")));
    // The picker's on-screen state is asked through a static function, so it is hidden here rather
    // than left for a later test.
    delegate->hidePicker();
}

TEST_F(AppDelegateTest, MessagesCarryTheKindThatFitsThem)
{
    // A taken shortcut is used to provoke the warning; the update check below supplies the message
    // of the other kind.
    keyboard.setGrabOutcome(Qt::CTRL | Qt::Key_V, GrabStatus::TakenByAnotherProgram);
    auto delegate = makeDelegate();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    ASSERT_TRUE(test::waitUntil([&] { return !notices.isEmpty(); }, 30000));
    EXPECT_EQ(noticeKinds.last(), NoticeKind::warning);

    for (QAction* action : delegate->statusMenu()->actions())
        if (action->text() == QStringLiteral("Check for Updates..."))
            action->trigger();
    // One notice for the taken shortcut and one for the update check; the retries in between add
    // none.
    ASSERT_EQ(notices.size(), 2);
    EXPECT_TRUE(notices.last().startsWith(QStringLiteral("Check for Updates: ")));
    EXPECT_EQ(noticeKinds.last(), NoticeKind::information);
}

// The whole first run as the shell sees it: the window opens on a new
// profile, the practice takes the hold instead of the picker, "Got it"
// records the onboarding and closes the window, and the next start shows
// none.
TEST_F(AppDelegateTest, FirstRunPracticeTakesTheHoldAndGotItFinishesTheOnboarding)
{
    auto delegate = makeDelegate();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    WelcomeWindow* window = delegate->welcomeWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());

    window->flow().getStarted();
    ASSERT_EQ(window->flow().step(), OnboardingStep::ready);
    // Gesture mode follows the step change through the event loop, so it is waited for before the
    // key is pressed. An earlier press could still open the picker.
    QTRY_VERIFY_WITH_TIMEOUT(delegate->onboardingGestureMode(), 30000);

    // The spy must exist before the press, or the detection could pass uncounted.
    QSignalSpy detected(&AppNotifications::shared(), &AppNotifications::onboardingGestureDetected);
    ASSERT_TRUE(keyboard.press(Qt::CTRL | Qt::Key_V));
    ASSERT_TRUE(test::waitUntil([&] { return detected.count() == 1; }, 30000));
    keyboard.release(Qt::CTRL | Qt::Key_V);
    EXPECT_EQ(delegate->pickerWindow(), nullptr) << "the practice hold opens no picker";
    EXPECT_TRUE(window->flow().hasDemonstratedHold());

    window->flow().gotIt();
    // The window is taken down after gotIt() returns, and the delegate's pointer to it becomes
    // null.
    ASSERT_TRUE(test::waitUntil([&] { return delegate->welcomeWindow() == nullptr; }, 30000));
    EXPECT_FALSE(delegate->onboardingGestureMode());
    EXPECT_EQ(defaults.boolValue(QStringLiteral("hasCompletedOnboarding")), true);
    EXPECT_EQ(defaults.boolValue(QStringLiteral("hasSeenHoldCmdVHint")), true);
    EXPECT_TRUE(log().contains(QStringLiteral("ONBOARDING | step=completed")));

    // Holds open the picker again.
    ASSERT_TRUE(keyboard.press(Qt::CTRL | Qt::Key_V));
    ASSERT_TRUE(test::waitUntil([&] { return delegate->pickerWindow() != nullptr; }, 30000));
    keyboard.release(Qt::CTRL | Qt::Key_V);

    // The program goes before the store it works on. What the second start knows of the first
    // comes from the defaults.
    delegate.reset();
    ClipboardManager::destroyShared();
    auto second = makeDelegate();
    ASSERT_TRUE(second->applicationDidFinishLaunching());
    EXPECT_EQ(second->welcomeWindow(), nullptr);
}

// Holds are kept back only for an open first-run window: a stray request,
// or one that outlives its window, never leaves the picker unreachable.
TEST_F(AppDelegateTest, GestureModeNeedsAnOpenFirstRunWindow)
{
    defaults.set(QStringLiteral("hasCompletedOnboarding"), true);
    auto delegate = makeDelegate();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    // Sent while no first-run window exists, so the request has to be ignored.
    Q_EMIT AppNotifications::shared().onboardingGestureModeOn();
    EXPECT_FALSE(delegate->onboardingGestureMode());

    // Opens the window at its last step although onboarding is done, which is a second way into
    // gesture mode.
    delegate->showWelcome(/*startAtReady=*/true);
    QTRY_VERIFY_WITH_TIMEOUT(delegate->onboardingGestureMode(), 30000);
    // The mode must be off as soon as close() returns. If it stayed on, the hold below would be
    // taken as practice and no picker would open.
    delegate->welcomeWindow()->close();
    EXPECT_FALSE(delegate->onboardingGestureMode());
    ASSERT_TRUE(keyboard.press(Qt::CTRL | Qt::Key_V));
    EXPECT_TRUE(test::waitUntil([&] { return delegate->pickerWindow() != nullptr; }, 30000));
    keyboard.release(Qt::CTRL | Qt::Key_V);
}

TEST_F(AppDelegateTest, AQuickTapShowsTheHintOnlyAfterOnboardingAndUntilSeen)
{
    auto delegate = makeDelegate();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    ASSERT_TRUE(keyboard.tap(Qt::CTRL | Qt::Key_V));
    // The tap is handed to the main thread as a queued call.
    ASSERT_TRUE(test::waitPastPostedEvents());
    EXPECT_EQ(delegate->firstUseHint(), nullptr) << "not during the first run";

    // Both values change while the program runs, and the next tap already follows them, so they
    // are read at the tap and not kept from start-up.
    defaults.set(QStringLiteral("hasCompletedOnboarding"), true);
    defaults.set(QStringLiteral("hasSeenHoldCmdVHint"), false);
    ASSERT_TRUE(keyboard.tap(Qt::CTRL | Qt::Key_V));
    ASSERT_TRUE(test::waitUntil([&] { return delegate->firstUseHint() && delegate->firstUseHint()->isShown(); }, 30000));
    // Both taps have pasted: a paste's stroke typed while the next press is
    // down would end that press, as the real keyboard does.
    ASSERT_TRUE(test::waitUntil([&] { return keyboard.postedStrokes().size() == 2; }, 30000));

    // The hold: the hint goes and is not shown again.
    ASSERT_TRUE(keyboard.press(Qt::CTRL | Qt::Key_V));
    ASSERT_TRUE(test::waitUntil([&] { return !delegate->firstUseHint()->isShown(); }, 30000));
    keyboard.release(Qt::CTRL | Qt::Key_V);
    delegate->hidePicker();
    EXPECT_EQ(defaults.boolValue(QStringLiteral("hasSeenHoldCmdVHint")), true);
    // A third tap, after the hold has marked the hint as seen, must leave it hidden.
    ASSERT_TRUE(keyboard.tap(Qt::CTRL | Qt::Key_V));
    ASSERT_TRUE(test::waitPastPostedEvents());
    EXPECT_FALSE(delegate->firstUseHint()->isShown());
}

// A board archive opened while the first run is on screen is held until it
// ends, then imported and opened like any other.
TEST_F(AppDelegateTest, BoardArchivesOpenedDuringTheFirstRunAreImportedWhenItEnds)
{
    QTemporaryDir other;
    Board board;
    board.name = QStringLiteral("Team");
    BoardItem item;
    item.label = item.content = QStringLiteral("standup notes");
    board.items = {item};
    const QString archive = other.path() + QStringLiteral("/Team.qvboard");
    // exportBoard() returns an error when it fails, so false here means that the archive was
    // written.
    ASSERT_FALSE(BoardArchive::exportBoard(board, other.path(), archive));

    auto delegate = makeDelegate();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    // The result counts the files taken. The archive is one; notes.txt is not a board archive and
    // is left out.
    EXPECT_EQ(delegate->openFiles({archive, other.path() + QStringLiteral("/notes.txt")}), 1);
    EXPECT_EQ(delegate->boardArchivesWaitingForOnboarding(), QStringList{archive});
    EXPECT_TRUE(log().contains(QStringLiteral("BOARD_IMPORT_DEFERRED_ONBOARDING")));
    EXPECT_TRUE(BoardStore::shared().boards().isEmpty()) << "nothing imported behind the welcome";

    WelcomeWindow* window = delegate->welcomeWindow();
    ASSERT_NE(window, nullptr);
    window->flow().getStarted();
    QTRY_VERIFY_WITH_TIMEOUT(delegate->onboardingGestureMode(), 30000);
    // Sends the practice signal directly instead of holding the key, so that gotIt() finds the
    // gesture demonstrated.
    Q_EMIT AppNotifications::shared().onboardingGestureDetected();
    window->flow().gotIt();
    ASSERT_TRUE(test::waitUntil([&] { return delegate->welcomeWindow() == nullptr; }, 30000));
    EXPECT_TRUE(delegate->boardArchivesWaitingForOnboarding().isEmpty());

    BoardSession& session = BoardSession::shared();
    // The held archive is imported through the event loop once the window has gone, and its board
    // then becomes the active session.
    ASSERT_TRUE(test::waitUntil([&] { return session.isActive(); }, 30000));
    ASSERT_EQ(BoardStore::shared().boards().size(), 1);
    EXPECT_EQ(BoardStore::shared().boards().first().name, QStringLiteral("Team"));
    EXPECT_EQ(session.items().first().content, QStringLiteral("standup notes"));
    session.setActive(false);
    session.clear();
}

// Closing the first-run window with its title-bar button ends the wait:
// what was held is imported now, and later archives are not held at all.
TEST_F(AppDelegateTest, BoardArchivesWaitNoLongerOnceTheFirstRunWindowIsClosed)
{
    QTemporaryDir other;
    // Writes an archive called after the board, holding one item: "Held" gives Held.qvboard with
    // the text "Held notes". A failure is checked with EXPECT, since ASSERT cannot be used in a
    // lambda that returns a value.
    const auto archiveOf = [&](const QString& name) {
        Board board;
        board.name = name;
        BoardItem item;
        item.label = item.content = name + QStringLiteral(" notes");
        board.items = {item};
        const QString archive = other.path() + QLatin1Char('/') + name + QStringLiteral(".qvboard");
        EXPECT_FALSE(BoardArchive::exportBoard(board, other.path(), archive));
        return archive;
    };
    const QString held = archiveOf(QStringLiteral("Held"));
    const QString later = archiveOf(QStringLiteral("Later"));

    auto delegate = makeDelegate();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    EXPECT_EQ(delegate->openFiles({held}), 1);
    EXPECT_EQ(delegate->boardArchivesWaitingForOnboarding(), QStringList{held});

    ASSERT_NE(delegate->welcomeWindow(), nullptr);
    delegate->welcomeWindow()->close();
    // The waiting list is empty as soon as close() returns, while the import itself is waited for
    // below.
    EXPECT_TRUE(delegate->boardArchivesWaitingForOnboarding().isEmpty());
    BoardSession& session = BoardSession::shared();
    ASSERT_TRUE(test::waitUntil([&] { return BoardStore::shared().boards().size() == 1 && session.isActive(); }, 10000));
    EXPECT_EQ(session.items().first().content, QStringLiteral("Held notes"));

    // No window is open any more, so this archive goes straight to the import although gotIt() was
    // never called.
    EXPECT_EQ(delegate->openFiles({later}), 1);
    EXPECT_TRUE(delegate->boardArchivesWaitingForOnboarding().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return BoardStore::shared().boards().size() == 2; }, 10000));
    ASSERT_TRUE(test::waitUntil([&] { return session.items().first().content == QStringLiteral("Later notes"); }, 10000));
    // One deferral in the whole log: the held archive's. The later one added none.
    EXPECT_EQ(log().count(QStringLiteral("BOARD_IMPORT_DEFERRED_ONBOARDING")), 1);
    session.setActive(false);
    session.clear();
}

// A board file that is not there, asked for from the command line or a
// second start: the user is told it was not found, and nothing else opens
// (the picker a start without files would show included).
TEST_F(AppDelegateTest, AMissingBoardFileIsToldAndNothingElseOpens)
{
    defaults.set(QStringLiteral("hasCompletedOnboarding"), true);
    auto delegate = makeDelegate();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    QTemporaryDir other;
    const QString missing = other.path() + QStringLiteral("/Gone.qvboard");
    // The same file is asked for twice, as a plain path and as a file URL, and both must give the
    // same message.
    for (const QString& asked : {missing, QUrl::fromLocalFile(missing).toString()}) {
        SCOPED_TRACE(asked.toStdString());
        // Each form is judged alone, so the message of the round before is dropped.
        notices.clear();
        EXPECT_EQ(delegate->openFiles({asked}), 1) << "taken: a second start shows no picker for it";
        ASSERT_EQ(notices.size(), 1);
        // The message shows the bare file name for both forms, without folder or URL prefix.
        EXPECT_EQ(notices.first(), QStringLiteral("Board File Not Found: \u201CGone.qvboard\u201D couldn't be found. It "
                                                  "may have been moved, renamed or deleted."));
    }
    EXPECT_TRUE(BoardStore::shared().boards().isEmpty());
    EXPECT_FALSE(BoardSession::shared().isActive());
    EXPECT_TRUE(log().contains(QStringLiteral("BOARD_FILE_NOT_FOUND")));
}

// The tray's Quit with unsaved board work asks the panel's close question
// first: Cancel keeps the program running, Don't Save quits; with nothing
// to lose it quits at once.
TEST_F(AppDelegateTest, QuitFromTheTrayAsksBeforeUnsavedBoardWorkIsLost)
{
    defaults.set(QStringLiteral("hasCompletedOnboarding"), true);
    auto delegate = makeDelegate();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    // Announces the menu as about to open, so that its entries are up to date, then triggers Quit
    // by its text as a click would.
    const auto quit = [&] {
        Q_EMIT delegate->statusMenu()->aboutToShow();
        for (QAction* action : delegate->statusMenu()->actions())
            if (action->text() == QStringLiteral("Quit Quorvane"))
                action->trigger();
        QCoreApplication::processEvents(); // the menu's request is queued
    };
    // Gives the save flow while the panel is asking its close question, and null at any other step
    // or when there is no panel view.
    const auto question = [] {
        BoardOverlayView* view = BoardOverlayWindow::shared().view();
        return view && view->saveFlow().step() == BoardSaveFlow::Step::closeConfirm ? &view->saveFlow() : nullptr;
    };
    BoardSession& session = BoardSession::shared();
    session.addItems({QStringLiteral("unsaved note")});

    quit();
    EXPECT_EQ(quits, 0);
    BoardSaveFlow* flow = question();
    ASSERT_NE(flow, nullptr) << "the panel asks";
    EXPECT_TRUE(BoardOverlayWindow::shared().window() && BoardOverlayWindow::shared().window()->isVisible());
    // Cancelling must drop the pending quit but keep the note, so that the second quit below has
    // to ask again.
    flow->dismissConfirm(); // Cancel
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(session.items().size(), 1);

    quit();
    flow = question();
    ASSERT_NE(flow, nullptr);
    flow->confirmDiscard(); // Don't Save
    ASSERT_TRUE(test::waitUntil([&] { return quits == 1; }, 30000));

    // Nothing left to lose: no question.
    quit();
    // The callback merely counts, so the program is still there for a third quit, which goes
    // through with no answer given.
    EXPECT_EQ(quits, 2);
    session.setActive(false);
    session.clear();
}

TEST_F(AppDelegateTest, TheTrayOpensTheQuickGuideOnceAndAFreshReportFormEachTime)
{
    defaults.set(QStringLiteral("hasCompletedOnboarding"), true);
    auto delegate = makeDelegate();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    // Returns whether an entry with this title was found, so that a renamed or absent entry fails
    // the test instead of passing unnoticed.
    const auto trigger = [&](const QString& title) {
        Q_EMIT delegate->statusMenu()->aboutToShow();
        for (QAction* action : delegate->statusMenu()->actions())
            if (action->text() == title) {
                action->trigger();
                return true;
            }
        return false;
    };
    ASSERT_TRUE(trigger(QStringLiteral("How to Use Quorvane")));
    ASSERT_NE(delegate->guideWindow(), nullptr);
    QuickGuideWindow* guide = delegate->guideWindow();
    EXPECT_TRUE(guide->isVisible());
    guide->close();
    ASSERT_TRUE(trigger(QStringLiteral("How to Use Quorvane")));
    // The same pointer shows that closing the guide hid the window without deleting it.
    EXPECT_EQ(delegate->guideWindow(), guide) << "closed from its title bar, shown again";

    ASSERT_TRUE(trigger(QStringLiteral("Report a Problem\u2026")));
    // A QPointer becomes null when its window is deleted, which is how the discarded form is
    // recognised further down.
    QPointer<BugReportWindow> first = delegate->bugReportWindow();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Report a Problem"));
    ASSERT_TRUE(trigger(QStringLiteral("Report a Problem\u2026")));
    // The new form is already in place when trigger() returns; the old one may take until later to
    // go.
    EXPECT_NE(delegate->bugReportWindow(), first.data());
    EXPECT_TRUE(test::waitUntil([&] { return first.isNull(); }, 30000)) << "the earlier form is discarded";
    EXPECT_TRUE(delegate->stateSnapshot().contains(QStringLiteral("Ctrl+V grab: active")));
}

TEST_F(AppDelegateTest, BoardArchivesGivenToTheProgramAreImportedAndOpened)
{
    // A folder of a board that no longer exists, left from an earlier run.
    const QString orphan = m_dir.path() + QStringLiteral("/support/Boards/assets/1B4E28BA-2FA1-11D2-883F-0016D3CCA427");
    // The folder must exist before start-up, because the sweep runs once the library has been
    // read.
    ASSERT_TRUE(QDir().mkpath(orphan));

    // An archive made elsewhere.
    QTemporaryDir other;
    Board board;
    board.name = QStringLiteral("Shared");
    BoardItem item;
    item.label = item.content = QStringLiteral("from a friend");
    board.items = {item};
    // The extension is in capitals on purpose: archives are recognised whatever the case of their
    // ending.
    const QString archive = other.path() + QStringLiteral("/Shared.QVBOARD");
    ASSERT_FALSE(BoardArchive::exportBoard(board, other.path(), archive));

    defaults.set(QStringLiteral("hasCompletedOnboarding"), true);
    auto delegate = makeDelegate();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    // Swept once the library is in, read off the GUI thread.
    EXPECT_TRUE(test::waitUntil([&] { return !QFileInfo::exists(orphan); }));
    // Of the two names given, the text file is not taken and the archive, passed as a file URL,
    // is, which makes 1.
    EXPECT_EQ(delegate->openFiles({QStringLiteral("notes.txt"), QUrl::fromLocalFile(archive).toString()}), 1);
    BoardSession& session = BoardSession::shared();
    ASSERT_TRUE(test::waitUntil([&] { return session.isActive(); }, 30000));
    ASSERT_EQ(BoardStore::shared().boards().size(), 1);
    EXPECT_EQ(session.loadedBoardId(), BoardStore::shared().boards().first().id);
    EXPECT_EQ(session.items().first().content, QStringLiteral("from a friend"));
    // The comma and the line end pin down the count and the singular: "11 board" or "1 boards"
    // would not match.
    EXPECT_TRUE(delegate->stateSnapshot().contains(QStringLiteral(", 1 board\n"))) << delegate->stateSnapshot().toStdString();

    // The panel reads this program's settings: it goes with the program, so
    // that a later board opened by another never reaches freed settings.
    ASSERT_TRUE(BoardOverlayWindow::shared().window());
    // The session is one per process: emptied while it still has this
    // program's library, for the next test.
    session.clear();
    delegate.reset();
    // Checked right after the reset, with no event handling in between: the panel goes as part of
    // the program's own destruction.
    EXPECT_FALSE(BoardOverlayWindow::shared().window());
    EXPECT_FALSE(BoardOverlayWindow::shared().view());
    EXPECT_FALSE(session.isActive()) << "the hotkeys end with the program";
}

TEST_F(AppDelegateTest, ABoardLibraryThatCouldNotBeReadIsToldFromTheTray)
{
    const QString boards = m_dir.path() + QStringLiteral("/support/Boards");
    QDir().mkpath(boards);
    QFile damaged(boards + QStringLiteral("/boards.json"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // An array that breaks off in its first object cannot be parsed, so the library is set aside
    // rather than loaded.
    damaged.write("[{\"id\"");
    damaged.close();

    auto delegate = makeDelegate();
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    // The library is read off the GUI thread, so the message comes some time after start-up has
    // returned.
    ASSERT_TRUE(test::waitUntil([&] { return !trayNotices.isEmpty(); }));
    ASSERT_TRUE(BoardStore::shared().keptAsidePath());
    EXPECT_TRUE(trayNotices.first().startsWith(QStringLiteral("Boards Kept Aside: ")));
    // The message must name the very path that the store reports, so that the user can find the
    // file again.
    EXPECT_TRUE(trayNotices.first().contains(*BoardStore::shared().keptAsidePath())) << trayNotices.first().toStdString();
}

} // namespace
