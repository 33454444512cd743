// The application's window openers: the tray menu and the picker bring the
// settings window forward (About on its tab), setup runs again through a
// relaunch that loses none of the last copies, every relaunch writes what
// is pending first, and the picker pastes through the keyboard monitor
// that runs now.
#include "FakeSessionInfo.h"
#include "TestEnvironment.h"
#include "ComposedApp.h"
#include "ComposedApp.h"
#include "app/AppDelegate.h"
#include "ui/AppNotifications.h"
#include "app/KeyboardMonitor.h"
#include "app/SettingsOpener.h"
#include "app/UserNotice.h"
#include "picker/PickerWindow.h"
#include "platform/LoginItem.h"
#include "platform/SessionInfo.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakeGlobalKeyboard.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWindowDesktops.h"
#include "settings/AboutTab.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsWindow.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "boards/ui/BoardOverlayWindow.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

class WindowOpenersTest : public ::testing::Test {
protected:
    void SetUp() override { DiagnosticLogger::shared().setLogDirectory(dir.path()); }
    void TearDown() override
    {
        delegate.reset();
        // The board panel is one per process and was built on this test's
        // services: it goes with them, before another test loads a board.
        test::releaseProcessSingletons();
    }

    AppDelegate& start()
    {
        defaults.set(QStringLiteral("hasCompletedOnboarding"), true);
        defaults.set(QStringLiteral("hasSetInitialLoginItem"), true);
        AppDelegate::Services s = test::quietServices(dir.path());
        s.pasteboard = &pasteboard;
        s.frontApplication = &front;
        s.keyboard = &keyboard;
        s.pasteLineOnItsOwnThread = false; // the in-memory keyboard is made for one thread
        s.defaults = &defaults;
        s.session = &session;
        s.loginItem = &loginItem;
        s.windowDesktops = &desktops;
        s.programPath = QStringLiteral("/usr/bin/quorvane");
        s.spawn = [this](const QString&, const QStringList&) {
            // What a new instance would read the moment it starts.
            historyAtSpawn = savedHistory();
            ++spawns;
            return true;
        };
        s.quit = [this] { ++quits; };
        delegate = test::ComposedApp(s);
        delegate->applicationDidFinishLaunching();
        return *delegate.get();
    }

    QString historyPath() const { return dir.filePath(QStringLiteral("support/ClipboardHistory/history.json")); }

    QJsonArray savedHistory() const
    {
        QFile f(historyPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).array();
    }

    void copy(const QString& text)
    {
        PasteboardContents contents;
        contents.types = {QStringLiteral("text/plain")};
        contents.text = text;
        pasteboard.simulateCopy(contents);
        ClipboardManager::shared().checkClipboard();
        // A copied text is judged on a worker thread before it is in.
        EXPECT_TRUE(test::waitUntil([] { return !ClipboardManager::shared().hasCapturesInProgress(); }));
    }

    QAction* trayEntry(const QString& title)
    {
        QMenu* menu = delegate->statusItem()->contextMenu();
        Q_EMIT menu->aboutToShow();
        for (QAction* action : menu->actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }

    SettingsWindow* settings() const { return delegate->settingsOpener()->window(); }

    QTemporaryDir dir;
    FakePasteboard pasteboard;
    FakeFrontApplication front;
    FakeGlobalKeyboard keyboard;
    UserDefaults defaults;
    test::FakeSessionInfo session;
    FakeWindowDesktops desktops;
    LoginItem loginItem{dir.filePath(QStringLiteral("autostart"))};
    test::ComposedApp delegate;
    QJsonArray historyAtSpawn;
    int spawns = 0;
    int quits = 0;
};

TEST_F(WindowOpenersTest, TheTrayMenuOpensSettingsAndAboutOnItsTab)
{
    start();
    QAction* settingsEntry = trayEntry(QStringLiteral("Settings..."));
    ASSERT_TRUE(settingsEntry);
    settingsEntry->trigger();
    ASSERT_TRUE(settings());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(settings(), 30000));
    EXPECT_EQ(settings()->selectedTab(), SettingsTab::general);

    settings()->close();
    trayEntry(QStringLiteral("About Quorvane"))->trigger();
    EXPECT_TRUE(settings()->isVisible());
    EXPECT_EQ(settings()->selectedTab(), SettingsTab::about);
    // Each time, wherever the user is.
    ASSERT_EQ(desktops.broughtHere().size(), 2);
    EXPECT_EQ(desktops.broughtHere().last(), settings()->winId());
    EXPECT_EQ(settings()->aboutTab()->versionLabel()->text(), QStringLiteral("Version ") + QStringLiteral(QUORVANE_VERSION));
}

TEST_F(WindowOpenersTest, RequestsFromOtherWindowsReachTheSettings)
{
    start();
    // The picker's privacy banner asks before the window exists.
    Q_EMIT AppNotifications::shared().openSettingsPrivacy();
    EXPECT_EQ(settings(), nullptr);
    Q_EMIT AppNotifications::shared().openSettings();
    ASSERT_TRUE(settings());
    EXPECT_EQ(settings()->selectedTab(), SettingsTab::privacy);

    // The picker's own settings button, while the picker is open.
    delegate->showPicker();
    ASSERT_TRUE(delegate->pickerWindow());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(delegate->pickerWindow()->window(), 30000));
    settings()->close();
    Q_EMIT delegate->pickerWindow()->openSettingsRequested();
    EXPECT_TRUE(settings()->isVisible());
    EXPECT_TRUE(test::waitUntil([&] { return !PickerWindow::isOnScreen(); }))
        << "opening the settings dismisses the picker";
}

TEST_F(WindowOpenersTest, RerunSetupRestartsIntoOnboardingWithoutLosingTheLastCopies)
{
    start();
    Q_EMIT AppNotifications::shared().openSettings();
    // The save start-up schedules lands first, so that the copy waits a
    // whole delay of its own however long the start took.
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(historyPath()); }, 30000));
    copy(QStringLiteral("copied a moment ago"));
    ASSERT_TRUE(savedHistory().isEmpty()) << "the history save is still waiting for its delay";

    QPointer<SettingsWindow> window = settings();
    window->selectTab(SettingsTab::about);
    QTest::mouseClick(window->aboutTab()->rerunSetupButton(), Qt::LeftButton);
    EXPECT_EQ(settings(), nullptr) << "the settings window goes";
    EXPECT_EQ(defaults.boolValue(QStringLiteral("hasCompletedOnboarding")), false);
    EXPECT_TRUE(test::loggedText().contains(QStringLiteral("RERUN_SETUP_RELAUNCH")));

    ASSERT_TRUE(test::waitUntil([&] { return quits == 1; }, 30000));
    EXPECT_EQ(spawns, 1);
    ASSERT_EQ(historyAtSpawn.size(), 1);
    EXPECT_EQ(historyAtSpawn.first().toObject().value(QStringLiteral("content")).toString(),
              QStringLiteral("copied a moment ago"));
    EXPECT_TRUE(test::loggedText().contains(QStringLiteral("RELAUNCH | reason=rerun_setup")));
}

TEST_F(WindowOpenersTest, PendingWritesAreCompletedBeforeAnyRelaunch)
{
    start();
    int boardsWritten = 0;
    delegate->addPendingWrite([&] { ++boardsWritten; });
    copy(QStringLiteral("not yet on disk"));
    delegate->relaunchApp(QStringLiteral("version_change"), 0);
    ASSERT_TRUE(test::waitUntil([&] { return spawns == 1; }, 30000));
    EXPECT_EQ(historyAtSpawn.size(), 1);
    EXPECT_EQ(boardsWritten, 1);
}

// The monitor is replaced while the program runs (its grab was lost and
// the session still allows it): a pick still pastes, once, through the
// one paste line.
TEST_F(WindowOpenersTest, APickStillPastesOnceTheMonitorIsReplaced)
{
    start();
    ClipboardManager::shared().setItems({ClipboardItem::makeText(QStringLiteral("to paste"))});
    delegate->showPicker();
    ASSERT_TRUE(delegate->pickerWindow());
    QPointer<KeyboardMonitor> first = delegate->keyMonitor();
    ASSERT_TRUE(first);

    const std::function<void()> revoked = first->onAccessibilityRevoked;
    revoked();
    ASSERT_TRUE(delegate->keyMonitor());
    EXPECT_NE(delegate->keyMonitor(), first.data());
    EXPECT_TRUE(first.isNull()) << "the old monitor is gone";

    keyboard.clearPostedStrokes();
    // The paste goes back to the window that was in front.
    FrontApp editor;
    editor.windowId = 0x500001;
    editor.name = QStringLiteral("Editor");
    editor.bundleId = QStringLiteral("editor");
    front.setFrontmost(editor);
    keyboard.setFocusedWindow(GlobalKeyboard::FocusedWindow{editor.windowId, 77, editor.bundleId});
    delegate->showPicker();
    delegate->pickerWindow()->selectItem(ClipboardManager::shared().items().first());
    ASSERT_TRUE(test::waitUntil([&] { return !keyboard.postedStrokes().isEmpty(); }, 30000));
    ASSERT_TRUE(test::waitUntil([&] { return test::loggedText().contains(QStringLiteral("SYNTH_PASTE | kind=pick")); }));
    EXPECT_EQ(keyboard.postedStrokes().size(), 1);
    EXPECT_EQ(test::loggedText().count(QStringLiteral("SYNTH_PASTE | kind=pick")), 1);
}

} // namespace
