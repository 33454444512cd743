// The program as it is put together at start, with fakes only at the
// platform's ports: what a window offers does not depend on which window
// the user happened to open first. None of these opens the picker before
// reaching what it checks.
#include "AccessibleEvents.h"
#include "FakeSessionInfo.h"
#include "ComposedApp.h"
#include "TestEnvironment.h"
#include "ai/Translator.h"
#include "app/AppWiring.h"
#include "app/PasteLineHost.h"
#include "app/PasteQueue.h"
#include "app/SettingsOpener.h"
#include "boards/Board.h"
#include "boards/BoardSession.h"
#include "boards/BoardStore.h"
#include "boards/panel/BoardItemRow.h"
#include "boards/ui/BoardOverlayWindow.h"
#include "boards/ui/BoardRowView.h"
#include "onboarding/QuickGuideWindow.h"
#include "picker/PickerWindow.h"
#include "picker/actions/ItemTools.h"
#include "picker/preview/PreviewWindow.h"
#include "picker/preview/PreviewWindowController.h"
#include "platform/LoginItem.h"
#include "platform/SessionInfo.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeCompositorProbe.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakeGlobalKeyboard.h"
#include "platform/fake/FakeLanguageRecognizer.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakePointerWatcher.h"
#include "platform/fake/FakeProcessRunner.h"
#include "platform/fake/FakeWindowDesktops.h"
#include "settings/AboutTab.h"
#include "settings/SettingsWindow.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "ui/AppNotifications.h"
#include "ui/Toast.h"
#include "ui/ToastView.h"
#include "ui/ToastWindow.h"
#include "settings/SettingsControls.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

QAction* entry(const QMenu* menu, const QString& title)
{
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

QStringList titles(const QMenu* menu)
{
    QStringList list;
    if (menu)
        for (const QAction* action : menu->actions())
            if (!action->isSeparator())
                list.append(action->text());
    return list;
}

class CompositionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiagnosticLogger::shared().setLogDirectory(dir.path());
        // The translation engine is installed and knows English to Spanish.
        runner.programs.insert(QStringLiteral("apertium"), QStringLiteral("/usr/bin/apertium"));
        runner.handler = [](const FakeProcessRunner::Run& run) -> std::optional<ProcessResult> {
            if (run.arguments == QStringList{QStringLiteral("-l")})
                return FakeProcessRunner::output("en-es\n");
            return FakeProcessRunner::output("ES " + run.input);
        };
        recognizer.otherwise = LanguageHypothesis{QStringLiteral("en"), 0.9};
        defaults.set(QStringLiteral("hasCompletedOnboarding"), true);
        defaults.set(QStringLiteral("hasSetInitialLoginItem"), true);

        AppDelegate::Services& s = services;
        s = test::quietServices(dir.path());
        s.pasteboard = &pasteboard;
        s.frontApplication = &front;
        s.keyboard = &keyboard;
        s.pasteLineOnItsOwnThread = false; // the in-memory keyboard is made for one thread
        s.pointerWatcher = &pointer;
        s.compositor = &compositor;
        s.windowDesktops = &desktops;
        s.defaults = &defaults;
        s.session = &session;
        s.loginItem = &loginItem;
        s.processRunner = &runner;
        s.languageRecognizer = &recognizer;
        s.programPath = QStringLiteral("/usr/bin/quorvane");
        app = test::ComposedApp(s);
        ASSERT_TRUE(app->applicationDidFinishLaunching());
    }

    void TearDown() override
    {
        app.reset();
        // Notices get their own time back from a test that kept them up.
        Toast::shared().setTimings({});
        // The board panel is one per process and was built on this test's
        // services: it goes with them.
        test::releaseProcessSingletons();
    }

    void turnTranslation(bool on, const QStringList& languages = {QStringLiteral("es")})
    {
        ClipboardManager& store = *app->clipboardManager();
        StoreSettings settings = store.settings();
        settings.aiFeaturesEnabled = on;
        settings.translateEnabled = on;
        settings.translateFavoriteLanguages = languages;
        store.setSettings(settings);
    }

    bool translatorReady() { return test::waitUntil([&] { return app.wiring().translator()->isAvailable(); }); }

    // What a right click on the first board row of the picker's Boards tab
    // offers: the menu's entries, and those of its "Translate to…" when it
    // has one. The menu belongs to the row, which the next opening rebuilds.
    std::pair<QStringList, QStringList> boardRowMenu(const QString& choose = {})
    {
        Q_EMIT AppNotifications::shared().openPickerOnBoardsTab();
        if (!app->pickerWindow())
            return {};
        QWidget* picker = app->pickerWindow()->window();
        BoardRowView* row = nullptr;
        test::waitUntil([&] {
            const auto rows = picker->findChildren<BoardRowView*>();
            row = rows.isEmpty() ? nullptr : rows.first();
            return row != nullptr;
        });
        if (!row)
            return {};
        const std::unique_ptr<QMenu> menu = row->buildMenu();
        const QAction* translate = entry(menu.get(), QStringLiteral("Translate to\u2026"));
        if (QAction* chosen = translate ? entry(translate->menu(), choose) : nullptr)
            chosen->trigger();
        return {titles(menu.get()), translate ? titles(translate->menu()) : QStringList()};
    }

    SettingsWindow* settingsWindow() const { return app->settingsOpener()->window(); }

    QTemporaryDir dir;
    AppDelegate::Services services;
    FakePasteboard pasteboard;
    FakeFrontApplication front;
    FakeGlobalKeyboard keyboard;
    FakePointerWatcher pointer;
    FakeCompositorProbe compositor;
    FakeWindowDesktops desktops;
    FakeProcessRunner runner;
    FakeLanguageRecognizer recognizer;
    UserDefaults defaults;
    test::FakeSessionInfo session;
    LoginItem loginItem{dir.filePath(QStringLiteral("autostart"))};
    test::ComposedApp app;
};

TEST_F(CompositionTest, BoardRowsOfferTranslationAsSoonAsItIsTurnedOn)
{
    Board board;
    board.name = QStringLiteral("Phrases");
    board.items = {BoardItem{}};
    board.items.first().content = QStringLiteral("good morning");
    BoardStore::shared().addNewBoard(board);
    ASSERT_TRUE(translatorReady());
    ASSERT_EQ(app->pickerWindow(), nullptr);

    turnTranslation(true);
    const auto [entries, translations] = boardRowMenu();
    EXPECT_TRUE(entries.contains(QStringLiteral("Translate to\u2026"))) << entries.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(translations, (QStringList{QStringLiteral("Spanish"), QStringLiteral("Manage Languages\u2026")}));

    // Off again while the program runs: the next opening no longer offers it.
    app->hidePicker();
    turnTranslation(false);
    const auto [entriesOff, translationsOff] = boardRowMenu();
    EXPECT_TRUE(entriesOff.contains(QStringLiteral("Rename\u2026"))) << entriesOff.join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(entriesOff.contains(QStringLiteral("Translate to\u2026")));
}

// The translation runs on when the picker closes; its end is told in a
// notice whatever became of it.
TEST_F(CompositionTest, TranslatingABoardSaysHowItWent)
{
    Board board;
    board.name = QStringLiteral("Phrases");
    board.items = {BoardItem{}, BoardItem{}};
    board.items[0].content = QStringLiteral("good morning");
    board.items[1].content = QStringLiteral("see you");
    BoardStore::shared().addNewBoard(board);
    ASSERT_TRUE(translatorReady());
    // Only English to Spanish is installed.
    turnTranslation(true, {QStringLiteral("es"), QStringLiteral("sv")});
    Toast::shared().setTimings({0, 600000, 0});
    auto toastSays = [](const QString& message) {
        return test::waitUntil([&] {
            return Toast::shared().window() && Toast::shared().window()->view()->message() == message;
        });
    };

    boardRowMenu(QStringLiteral("Spanish"));
    EXPECT_TRUE(toastSays(QStringLiteral("Translated as \u201CPhrases (Spanish)\u201D")))
        << (Toast::shared().window() ? Toast::shared().window()->view()->message().toStdString() : "no notice");
    ASSERT_EQ(BoardStore::shared().boards().size(), 2);
    // The copy went to the top; the original is the first row again.
    BoardStore::shared().deleteBoard(BoardStore::shared().boards().first().id);

    app->hidePicker();
    boardRowMenu(QStringLiteral("Swedish"));
    EXPECT_TRUE(toastSays(QStringLiteral("Could not translate Phrases \u2014 Swedish translation isn't installed. "
                                         "Set up a local model in Settings \u2192 AI to translate into it.")))
        << (Toast::shared().window() ? Toast::shared().window()->view()->message().toStdString() : "no notice");
    EXPECT_EQ(BoardStore::shared().boards().size(), 1) << "no board of untranslated text";
}

TEST_F(CompositionTest, ABoardItemWhoseFileIsGoneSaysSoInsteadOfPasting)
{
    BoardItem picture;
    picture.type = BoardItemType::image;
    picture.label = QStringLiteral("Team photo");
    picture.assetFilename = QStringLiteral("gone.png");
    BoardSession& session = BoardSession::shared();
    session.setItems({picture});
    session.start();
    Toast::shared().setTimings({0, 600000, 0});

    session.paste(0);
    EXPECT_TRUE(test::waitUntil([] {
        return Toast::shared().window()
               && Toast::shared().window()->view()->message()
                      == QStringLiteral("Couldn't paste \u201CTeam photo\u201D \u2014 its file is missing from the board");
    })) << (Toast::shared().window() ? Toast::shared().window()->view()->message().toStdString() : "no notice");
    EXPECT_TRUE(keyboard.postedStrokes().isEmpty()) << "nothing is pasted";
    session.setActive(false);
    session.clear();
}

// Without a display the clipboard server serves nothing: there is no paste
// line, and a board row's item goes on the clipboard the pasteboard writes,
// to be pasted by hand, rather than failing to be written.
TEST_F(CompositionTest, WithoutAClipboardServerABoardRowWritesTheClipboard)
{
    app.reset();
    test::releaseProcessSingletons();
    pasteboard.server()->setAvailable(false);
    app = test::ComposedApp(services);
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    EXPECT_EQ(app.wiring().pastes(), nullptr);

    BoardSession& session = BoardSession::shared();
    QList<BoardItem> items;
    for (const QString& content : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("from the board")}) {
        BoardItem text;
        text.content = content;
        text.label = content;
        items.append(text);
    }
    session.setItems(items);
    session.start();
    // A row of its own: the same row pasted a moment ago by another test
    // would be taken for a bouncing key.
    EXPECT_TRUE(session.paste(2));
    ASSERT_TRUE(pasteboard.lastWritten());
    EXPECT_EQ(pasteboard.contents().text, QStringLiteral("from the board"));
    EXPECT_TRUE(keyboard.postedStrokes().isEmpty());
    session.setActive(false);
    session.clear();
}

// However an item whose file has gone is pasted (a queue's Ctrl+V, a board
// key, a board panel row), nothing is typed into the program and the user
// is told why, as a pick in the picker is refused for it.
TEST_F(CompositionTest, AnItemWhoseFileIsGoneIsToldNotPastedWhateverPastesIt)
{
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile document(path);
        ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    }
    const ClipboardItem file = ClipboardItem::makeFile(QUrl::fromLocalFile(path));
    ASSERT_TRUE(QFile::remove(path));
    BoardItem picture;
    picture.type = BoardItemType::image;
    picture.label = QStringLiteral("Team photo");
    picture.assetFilename = QStringLiteral("gone.png");
    const QString fileNotice = QStringLiteral("Couldn't paste \u201Cnotes.txt\u201D \u2014 its file is missing");
    const QString pictureNotice =
        QStringLiteral("Couldn't paste \u201CTeam photo\u201D \u2014 its file is missing from the board");

    // The user types in another program's window.
    keyboard.setFocusedWindow(GlobalKeyboard::FocusedWindow{7, 70, QStringLiteral("Editor")});
    BoardSession& session = BoardSession::shared();
    PasteQueue& queue = PasteQueue::shared();
    const KeyChord ctrlV = Qt::CTRL | Qt::Key_V;
    const KeyChord superAlt2 = Qt::META | Qt::ALT | Qt::Key_2;
    const struct {
        const char* what;
        std::function<void()> paste;
        QString notice;
    } cases[] = {
        {"a step of the paste queue",
         [&] {
             queue.start({file});
             ASSERT_TRUE(keyboard.press(ctrlV));
             keyboard.release(ctrlV);
         },
         fileNotice},
        {"a board key",
         [&] {
             BoardItem filler;
             filler.content = QStringLiteral("filler");
             filler.label = filler.content;
             // Another row than the panel's below: a row pasted twice in a
             // moment is taken for a bouncing key.
             session.setItems({filler, picture});
             session.start();
             ASSERT_TRUE(keyboard.press(superAlt2));
             keyboard.release(superAlt2);
         },
         pictureNotice},
        {"a row of the board panel",
         [&] {
             session.setItems({picture});
             session.start();
             session.paste(0);
         },
         pictureNotice},
    };
    Toast::shared().setTimings({0, 600000, 0});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        keyboard.clearPostedStrokes();
        // The notice of the case before is replaced first.
        const QString before = QStringLiteral("before ") + QString::fromLatin1(c.what);
        Toast::show(before);
        ASSERT_TRUE(test::waitUntil(
            [&] { return Toast::shared().window() && Toast::shared().window()->view()->message() == before; }));
        c.paste();
        EXPECT_TRUE(test::waitUntil([&] {
            return Toast::shared().window() && Toast::shared().window()->view()->message() == c.notice;
        })) << (Toast::shared().window() ? Toast::shared().window()->view()->message().toStdString() : "no notice");
        // Over once the queue has taken its step and the line is idle.
        EXPECT_TRUE(test::waitUntil([&] { return !queue.isActive() && !app.wiring().pastes()->line().isBusy(); }));
        EXPECT_TRUE(keyboard.postedStrokes().isEmpty()) << "nothing is pasted";
        session.setActive(false);
        session.clear();
    }
}

// The board panel comes up beside the user's work without the keyboard: a
// screen reader hears which board came, what it holds and how to reach it,
// each time a board opens.
TEST_F(CompositionTest, ABoardPanelComingUpIsToldToAScreenReader)
{
    BoardSession& session = BoardSession::shared();
    Board launch;
    launch.name = QStringLiteral("Launch");
    BoardItem notes;
    notes.content = notes.label = QStringLiteral("release notes");
    launch.items = {notes};
    launch.createdAt = launch.updatedAt = QDateTime::currentDateTimeUtc();
    BoardStore::shared().addNewBoard(launch);

    const QList<std::pair<std::function<void()>, QString>> openings = {
        {[&] { session.clear(); }, QStringLiteral("New board open, no items. Alt+Tab reaches it.")},
        {[&] {
             session.loadFromClipboardItems({ClipboardItem::makeText(QStringLiteral("one")),
                                             ClipboardItem::makeText(QStringLiteral("two"))});
         },
         QStringLiteral("Board \u201CUntitled\u201D open, 2 items. Alt+Tab reaches it.")},
        {[&] { session.loadFromBoard(*BoardStore::shared().board(launch.id)); },
         QStringLiteral("Board \u201CLaunch\u201D open, 1 item. Alt+Tab reaches it.")},
    };
    for (const auto& [load, heard] : openings) {
        SCOPED_TRACE(heard.toStdString());
        load();
        session.start();
        BoardOverlayWindow::shared().show();
        ASSERT_TRUE(BoardOverlayWindow::shared().window());
        EXPECT_TRUE(test::waitUntil([&] {
            return test::alertsShowingIn(BoardOverlayWindow::shared().window()) == QStringList{heard};
        })) << test::alertsShowingIn(BoardOverlayWindow::shared().window()).join(QStringLiteral(" | ")).toStdString();
    }
    session.setActive(false);
    session.clear();
}

TEST_F(CompositionTest, QuickLookOfABoardItemShowsItsPreview)
{
    BoardItem item;
    item.content = QStringLiteral("the quarterly figures");
    item.label = item.content;
    BoardSession::shared().loadFromClipboardItems({ClipboardItem::makeText(item.content)});
    BoardSession::shared().start();
    BoardOverlayWindow::shared().show();
    QWidget* panel = BoardOverlayWindow::shared().window();
    ASSERT_TRUE(panel);
    BoardItemRow* row = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // Rows made before the panel had all its services are on their way out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto rows = panel->findChildren<BoardItemRow*>();
        row = rows.isEmpty() ? nullptr : rows.first();
        return row != nullptr;
    }));

    std::unique_ptr<QMenu> menu(row->createContextMenu());
    QAction* quickLook = entry(menu.get(), QStringLiteral("Quick Look"));
    ASSERT_TRUE(quickLook) << titles(menu.get()).join(QStringLiteral(", ")).toStdString();
    quickLook->trigger();

    PreviewWindowController& preview = app.wiring().itemTools()->preview();
    EXPECT_TRUE(test::waitUntil([&] { return preview.isShowing() && preview.window() && preview.window()->isVisible(); }));
    EXPECT_EQ(app->pickerWindow(), nullptr);
}

TEST_F(CompositionTest, ManageLanguagesInAnItemMenuOpensTheSettingsOnTheAiTab)
{
    ASSERT_TRUE(translatorReady());
    turnTranslation(true);
    const ClipboardItem item = ClipboardItem::makeText(QStringLiteral("good morning"));
    app->clipboardManager()->setItems({item});
    ASSERT_EQ(settingsWindow(), nullptr);

    QMenu* menu = app.wiring().itemTools()->showItemMenu(item, QPoint(40, 40));
    ASSERT_TRUE(menu);
    QAction* translate = entry(menu, QStringLiteral("Translate to\u2026"));
    ASSERT_TRUE(translate) << titles(menu).join(QStringLiteral(", ")).toStdString();
    QAction* manage = entry(translate->menu(), QStringLiteral("Manage Languages\u2026"));
    ASSERT_TRUE(manage);
    manage->trigger();
    menu->close();

    ASSERT_TRUE(test::waitUntil([&] { return settingsWindow() && settingsWindow()->isVisible(); }));
    EXPECT_EQ(settingsWindow()->selectedTab(), SettingsTab::ai);
    EXPECT_EQ(app->pickerWindow(), nullptr);
}

TEST_F(CompositionTest, AboutOffersTheQuickGuideAndKeepsTheSettingsOpen)
{
    app->openAbout();
    ASSERT_TRUE(settingsWindow());
    ASSERT_EQ(settingsWindow()->selectedTab(), SettingsTab::about);
    PillButton* guide = settingsWindow()->aboutTab()->quickGuideButton();
    ASSERT_TRUE(guide) << "the About tab offers \"How to Use Quorvane\"";
    EXPECT_EQ(guide->text(), QStringLiteral("How to Use Quorvane"));

    QTest::mouseClick(guide, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return app->guideWindow() && app->guideWindow()->isVisible(); }));
    EXPECT_EQ(app->guideWindow()->windowTitle(), QStringLiteral("How to Use Quorvane"));
    EXPECT_TRUE(settingsWindow()->isVisible());
}

} // namespace
