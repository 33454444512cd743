// The program starting with a history that takes a while to read: the
// tray and the gesture are there before it is in, a hold of Ctrl+V opens
// the picker at once, showing that the history is on its way, and the
// picker fills as soon as the history is read. A long board library is read
// the same way, off the GUI thread, while the program starts.
#include "ComposedApp.h"
#include "HeldFile.h"
#include "TestEnvironment.h"
#include "app/AppDelegate.h"
#include "boards/BoardLibraryFile.h"
#include "boards/BoardStore.h"
#include "boards/ui/BoardOverlayWindow.h"
#include "picker/PickerListModel.h"
#include "picker/PickerListView.h"
#include "picker/PickerLists.h"
#include "picker/PickerView.h"
#include "picker/PickerViewModel.h"
#include "picker/PickerWindow.h"
#include "platform/LoginItem.h"
#include "platform/SessionInfo.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakeGlobalKeyboard.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWindowDesktops.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "store/HistoryFile.h"

#include <QDir>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

class GrantedSession : public SessionInfo {
public:
    bool isInputControlGranted() override { return true; }
    QString explanation() override { return {}; }
};

class StartWhileReading : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiagnosticLogger::shared().setLogDirectory(m_dir.path());
        defaults.set(QStringLiteral("hasCompletedOnboarding"), true);
        defaults.set(QStringLiteral("hasSetInitialLoginItem"), true);
        QDir().mkpath(historyDir());
    }
    void TearDown() override
    {
        app.reset();
        test::releaseProcessSingletons();
    }

    QString historyDir() const { return m_dir.path() + QStringLiteral("/support/ClipboardHistory"); }

    void start()
    {
        AppDelegate::Services s = test::quietServices(m_dir.path());
        s.pasteboard = &pasteboard;
        s.frontApplication = &front;
        s.defaults = &defaults;
        s.session = &session;
        s.loginItem = &loginItem;
        s.keyboard = &keyboard;
        s.pasteLineOnItsOwnThread = false; // the in-memory keyboard is made for one thread
        s.windowDesktops = &desktops;
        s.programPath = QStringLiteral("/usr/bin/quorvane");
        app = test::ComposedApp(s);
        ASSERT_TRUE(app->applicationDidFinishLaunching());
    }

    // The bytes of a history file holding `count` texts.
    static QByteArray historyBytes(int count)
    {
        QList<ClipboardItem> items;
        for (int i = 0; i < count; ++i)
            items.append(ClipboardItem::makeText(QStringLiteral("saved text %1").arg(i)));
        QTemporaryDir elsewhere;
        HistoryFile file(elsewhere.filePath(QStringLiteral("h")));
        file.save(items);
        QFile saved(file.historyPath());
        return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    FakePasteboard pasteboard;
    FakeFrontApplication front;
    UserDefaults defaults;
    GrantedSession session;
    FakeGlobalKeyboard keyboard;
    FakeWindowDesktops desktops;
    LoginItem loginItem{m_dir.path() + QStringLiteral("/autostart")};
    test::ComposedApp app;

    // The words of every entry the picker's list shows, top to bottom.
    QStringList shown() const
    {
        QStringList out;
        const PickerListModel& model = app->pickerWindow()->view()->listView()->listModel();
        for (int i = 0; i < model.rowCount(); ++i)
            out.append(PickerListModel::entryText(*model.entry(i)));
        return out;
    }
};

TEST_F(StartWhileReading, AHoldWhileTheHistoryIsReadOpensThePickerWhichFillsOnceItIsIn)
{
    // Let go at the end of the test at the latest, before the program goes.
    test::HeldFile held(historyDir() + QStringLiteral("/history.json"));
    ASSERT_TRUE(held.made());
    start();
    ClipboardManager* store = app->clipboardManager();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->isHistoryLoading());
    ASSERT_NE(app->statusItem(), nullptr);
    EXPECT_TRUE(app->statusItem()->isVisible());

    ASSERT_TRUE(keyboard.press(Qt::CTRL | Qt::Key_V));
    ASSERT_TRUE(test::waitUntil([&] { return app->pickerWindow() && app->pickerWindow()->window()->isVisible(); }));
    keyboard.release(Qt::CTRL | Qt::Key_V);
    EXPECT_TRUE(store->isHistoryLoading()) << "the picker did not wait for the history";
    // Not "Nothing copied yet": the history is there, only not read yet.
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Loading history\u2026")});

    ASSERT_TRUE(held.release(historyBytes(40)));
    PickerViewModel* model = app->pickerWindow()->viewModel();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return model->lists().filteredItems.size() == 40; }));
    EXPECT_TRUE(app->pickerWindow()->window()->isVisible());
    // The open picker shows the rows in place of the loading line.
    EXPECT_TRUE(test::waitUntil([&] { return shown().size() == 40; })) << shown().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(shown().first(), QStringLiteral("saved text 0"));
    EXPECT_FALSE(shown().contains(QStringLiteral("Loading history\u2026")));
}

TEST_F(StartWhileReading, TheBoardLibraryIsReadWhileTheProgramStartsAndThePickerOpens)
{
    QList<Board> boards;
    for (const QString& name : {QStringLiteral("Launch"), QStringLiteral("Replies"), QStringLiteral("Links")}) {
        Board board;
        board.name = name;
        board.createdAt = board.updatedAt = QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);
        boards.append(board);
    }
    const QString folder = m_dir.path() + QStringLiteral("/support/Boards");
    QDir().mkpath(folder);
    test::HeldFileOnItsThread held(folder + QStringLiteral("/boards.json"), BoardLibraryFile::encode(boards));
    ASSERT_TRUE(held.made());
    start();
    EXPECT_FALSE(held.unasked()) << "the start waited for the board library";
    ASSERT_TRUE(BoardStore::exists());
    BoardStore& library = BoardStore::shared();
    EXPECT_FALSE(library.isLoaded());
    ASSERT_NE(app->statusItem(), nullptr);
    EXPECT_TRUE(app->statusItem()->isVisible());
    ASSERT_TRUE(keyboard.press(Qt::CTRL | Qt::Key_V));
    ASSERT_TRUE(test::waitUntil([&] { return app->pickerWindow() && app->pickerWindow()->window()->isVisible(); }));
    keyboard.release(Qt::CTRL | Qt::Key_V);
    EXPECT_FALSE(held.unasked()) << "the picker waited for the board library";

    QSignalSpy loaded(&library, &BoardStore::loaded);
    held.handOver();
    ASSERT_TRUE(test::waitUntil([&] { return loaded.count() == 1; }));
    EXPECT_EQ(library.loadWaits(), 0);
    EXPECT_EQ(library.boards(), boards);
}

} // namespace
