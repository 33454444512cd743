// What the picker does for its Boards tab, on a library and session of the
// test's own: opening a board or a found item, renaming (and telling only
// of renames that happened), duplicating, deleting the open board,
// exporting and importing through the tab's buttons, and when boards may be
// translated.
#include "../boards/BoardFixture.h"
#include "boards/ui/BoardArchivePanels.h"
#include "boards/ui/BoardsTabLibrary.h"
#include "boards/ui/BoardsTabModel.h"
#include "picker/PickerBoardsWiring.h"
#include "store/StoreSettings.h"

#include <QSignalSpy>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Connects a real BoardsTabModel to the wiring's callbacks and replaces the outer edges with
// recorders: messages go into toasts, while showing the panel and dismissing the picker only raise
// counters. A test calls the tab or one of its callbacks, then checks the library and session it
// really changed. Whatever callbacks() reads from the wiring or the settings has to be set before
// rebuildTab(), which makes a new tab from them.
class BoardsWiring : public BoardFixture {
protected:
    void SetUp() override
    {
        BoardArchivePanels::Services a;
        a.library = library.get();
        // Notices share one list with the wiring's toasts, so a test that compares the whole list
        // also catches a stray message. Errors and warnings carry a prefix that tells them apart.
        a.showNotice = [this](const QString& text) { toasts << text; };
        a.showError = [this](const QString& title, const QString&) { toasts << "error: " + title; };
        a.showWarning = [this](const QString& title, const QString&) { toasts << "warning: " + title; };
        // Both choosers read chosenFile when they are called, so a test can set the path after
        // SetUp. One path then serves an export and the import that follows it.
        a.chooseImportFile = [this](const QString&, const QString&) { return chosenFile; };
        a.chooseExportFile = [this](const QString&, const QString&, const QString&) { return chosenFile; };
        archives = std::make_unique<BoardArchivePanels>(a);

        wiring.library = library.get();
        wiring.session = session.get();
        wiring.archives = archives.get();
        wiring.showPanel = [this] { ++panelShown; };
        wiring.showToast = [this](const QString& text) { toasts << text; };
        // Short enough to keep the tests quick, yet still a delay: the request to focus a found
        // item must not have been made when openRow() returns.
        wiring.focusItemDelayMs = 10;
        tabLibrary = std::make_unique<StoreBoardsTabLibrary>(*library);
        rebuildTab();
    }

    // Run this again after changing settings or the translator. The new tab gets callbacks built
    // from the values of that moment, with dismissal counted instead of closing a window.
    void rebuildTab()
    {
        tab = std::make_unique<BoardsTabModel>(*tabLibrary, wiring.callbacks(settings, [this] { ++dismissed; }, {}));
    }

    PickerBoardsWiring wiring;
    StoreSettings settings;
    std::unique_ptr<BoardArchivePanels> archives;
    std::unique_ptr<StoreBoardsTabLibrary> tabLibrary;
    // Declared after tabLibrary and archives, so it is destroyed before them; it was built on a
    // reference to the former.
    std::unique_ptr<BoardsTabModel> tab;
    QString chosenFile;
    QStringList toasts;
    int panelShown = 0;
    int dismissed = 0;
};

} // namespace

TEST_F(BoardsWiring, AFoundItemOpensItsBoardAndIsAskedToFlashOnceThePickerIsGone)
{
    addBoard("Other", {textItem("other")});
    const Board inv = addBoard("Stock", {textItem("apples"), textItem("invoice 7")});
    QSignalSpy focus(session.get(), &BoardSession::focusItemRequested);

    // "inv" occurs only in "invoice 7", not in a board's name, so the single row 0 is the found
    // item and not its board.
    tab->setSearchText(QStringLiteral("inv"));
    ASSERT_EQ(tab->rowCount(), 1);
    ASSERT_TRUE(tab->openRow(0));

    EXPECT_EQ(session->loadedBoardId(), inv.id);
    EXPECT_TRUE(session->isActive());
    EXPECT_EQ(panelShown, 1);
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(focus.isEmpty()) << "asked only after the panel had its moment";
    // The wait runs the event loop, which lets the delayed request arrive. The long limit only
    // matters on failure, since the wait ends with the signal.
    ASSERT_TRUE(focus.wait(30000));
    EXPECT_EQ(focus.first().first().toUuid(), inv.items.at(1).id);
    EXPECT_EQ(session->takePendingFocusItem(), inv.items.at(1).id);
    EXPECT_FALSE(session->takePendingFocusItem()) << "the panel takes it once";
}

TEST_F(BoardsWiring, RenameTellsOnlyOfARenameTheLibraryMade)
{
    const Board notes = addBoard("Notes");
    const Board open = addBoard("Open one");
    session->loadFromBoard(open);

    // A name of nothing but white space leaves the board as it was and adds no toast, which is why
    // the list at the end holds two entries for three calls.
    tab->renameBoard(notes, QStringLiteral(" \n "));
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(library->board(notes.id)->name, "Notes");

    tab->renameBoard(notes, QStringLiteral("Work"));
    EXPECT_EQ(library->board(notes.id)->name, "Work");
    EXPECT_EQ(session->loadedBoardName(), "Open one") << "the open board is left alone";

    // Renaming the board the session has loaded must change the session's name too, or the open
    // panel would go on showing the old one.
    tab->renameBoard(open, QStringLiteral("Demo"));
    EXPECT_EQ(library->board(open.id)->name, "Demo");
    EXPECT_EQ(session->loadedBoardName(), "Demo");
    EXPECT_EQ(toasts, (QStringList{QStringLiteral("Renamed to \u201CWork\u201D"), QStringLiteral("Renamed to \u201CDemo\u201D")}));
}

TEST_F(BoardsWiring, DuplicateNamesTheCopy)
{
    const Board work = addBoard("Work", {textItem("a")});
    tab->callbacks().onDuplicateBoard(work);
    EXPECT_EQ(names(), (QStringList{"Work copy", "Work"}));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Duplicated as \u201CWork copy\u201D")});
    // A default Board has an id the library doesn't know, so there is no copy to name and the
    // toast count stays at one.
    tab->callbacks().onDuplicateBoard(Board{}); // not in the library
    EXPECT_EQ(toasts.size(), 1);
}

TEST_F(BoardsWiring, DeletingTheOpenBoardLeavesTheSessionANewBoardThatSavesWithItsFiles)
{
    Board shown = addBoard("Shown");
    // The board is added first because the image item needs its id to place the file in that
    // board's folder. The update then stores both items.
    shown.items = {textItem("hello"), assetItem(shown.id, BoardItemType::image, "png", pngBytes())};
    library->update(shown.id, shown.name, shown.items);
    session->loadFromBoard(*library->board(shown.id));

    // requestDelete() only raises the question; confirmDelete() carries it out.
    tab->requestDelete(shown);
    tab->confirmDelete();
    EXPECT_FALSE(library->board(shown.id));
    EXPECT_FALSE(QFileInfo::exists(assetDir(shown.id)));
    EXPECT_FALSE(session->loadedBoardId()) << "detached";
    EXPECT_EQ(session->loadedBoardName(), "Shown");
    EXPECT_TRUE(session->hasUnsavedChanges());
    // The items stay on screen under a new working id. The image must resolve to a file that still
    // exists, although the deleted board's own folder is gone.
    EXPECT_NE(session->workingBoardId(), shown.id);
    ASSERT_EQ(session->items().size(), 2);
    ASSERT_TRUE(session->assetPath(session->items().at(1)));
    EXPECT_TRUE(QFileInfo::exists(*session->assetPath(session->items().at(1))));

    EXPECT_EQ(session->save(QStringLiteral("Shown")), BoardSession::SaveOutcome::savedAsNew);
    const Board saved = library->boards().first();
    EXPECT_NE(saved.id, shown.id);
    EXPECT_EQ(saved.items.size(), 2);
    // Just one file is expected: the text item has none, and the image's must have reached the new
    // board's folder under the name its item records.
    EXPECT_EQ(assetFiles(saved.id), QStringList{*saved.items.at(1).assetFilename});
}

TEST_F(BoardsWiring, DeletingAnotherBoardLeavesTheOpenOneAttached)
{
    const Board open = addBoard("Open");
    const Board other = addBoard("Other");
    session->loadFromBoard(open);
    tab->requestDelete(other);
    tab->confirmDelete();
    EXPECT_EQ(session->loadedBoardId(), open.id);
    EXPECT_FALSE(session->hasUnsavedChanges());
}

TEST_F(BoardsWiring, ExportAndImportThroughTheTabRoundTripABoard)
{
    Board trip = addBoard("Trip");
    trip.items = {textItem("passport"), assetItem(trip.id, BoardItemType::image, "png", pngBytes(Qt::blue))};
    library->update(trip.id, trip.name, trip.items);
    // Read again so that the export gets the board as the library now holds it.
    trip = *library->board(trip.id);

    chosenFile = dir.path() + "/Trip.qvboard";
    QSignalSpy exported(archives.get(), &BoardArchivePanels::exportEnded);
    tab->callbacks().onExportBoard(trip);
    // The signal may already have come during the call. Waiting without checking the count first
    // would then wait for a second one that never comes.
    ASSERT_TRUE(exported.count() > 0 || exported.wait(30000));
    EXPECT_TRUE(exported.first().first().toBool());

    QSignalSpy imported(archives.get(), &BoardArchivePanels::importEnded);
    tab->callbacks().onImportBoard();
    ASSERT_TRUE(imported.count() > 0 || imported.wait(30000));
    EXPECT_TRUE(imported.first().first().toBool());
    ASSERT_EQ(library->boards().size(), 2);
    const Board copy = library->boards().first();
    // The original still holds the name "Trip", so the import is numbered and placed first instead
    // of replacing it.
    EXPECT_EQ(copy.name, "Trip (2)");
    ASSERT_EQ(copy.items.size(), 2);
    EXPECT_EQ(copy.items.at(0).content, "passport");
    EXPECT_EQ(assetFiles(copy.id).size(), 1);
    EXPECT_EQ(dismissed, 0) << "the library actions leave the picker open";
}

TEST_F(BoardsWiring, TranslationIsOfferedOnlyWithATranslatorAndBothSettingsOn)
{
    settings.aiFeaturesEnabled = settings.translateEnabled = true;
    settings.translateFavoriteLanguages = {"fr", "de"};
    rebuildTab();
    // Both settings are on here, so the missing translator alone withholds the offer.
    EXPECT_FALSE(tab->canTranslate()) << "nothing can translate yet";
    EXPECT_TRUE(tab->callbacks().translateFavorites.isEmpty());

    QStringList asked;
    wiring.translateBoard = [&](const Board& b, const QString& code) { asked << b.name + ":" + code; };
    for (const auto& [ai, translate, offered] : {std::tuple{true, true, true}, {true, false, false}, {false, true, false}}) {
        settings.aiFeaturesEnabled = ai;
        settings.translateEnabled = translate;
        rebuildTab();
        EXPECT_EQ(tab->canTranslate(), offered) << ai << translate;
        EXPECT_EQ(tab->callbacks().translateFavorites, offered ? (QStringList{"fr", "de"}) : QStringList());
    }
    // The loop's last case left the AI setting off, so both are turned on and the tab is rebuilt
    // before the callback is tried.
    settings.aiFeaturesEnabled = settings.translateEnabled = true;
    rebuildTab();
    tab->callbacks().onTranslateBoard(addBoard("Menu"), "fr");
    EXPECT_EQ(asked, QStringList{"Menu:fr"});
}

TEST_F(BoardsWiring, TranslationTurnedOnWhileTheProgramRunsIsOfferedTheNextTimeTheTabIsBuilt)
{
    settings.aiFeaturesEnabled = settings.translateEnabled = true;
    bool ready = false;
    wiring.translateBoard = [](const Board&, const QString&) {};
    // The test above sets no such check and is still offered translation, so leaving it unset
    // doesn't block the offer; once set, its answer counts.
    wiring.translatorReady = [&ready] { return ready; };
    rebuildTab();
    EXPECT_FALSE(tab->canTranslate()) << "the engine is not ready yet";
    ready = true;
    rebuildTab();
    EXPECT_TRUE(tab->canTranslate());
}

TEST_F(BoardsWiring, NewAndSampleBoardsReplaceTheOpenBoardAndCloseThePicker)
{
    session->loadFromBoard(addBoard("Old", {textItem("x")}));
    tab->callbacks().onCreateNew();
    EXPECT_FALSE(session->loadedBoardId());
    EXPECT_TRUE(session->items().isEmpty());
    tab->callbacks().onTrySample();
    EXPECT_EQ(session->loadedBoardName(), "Sample Board");
    EXPECT_EQ(session->items().size(), 6);
    // One for each of the two actions; loading "Old" straight into the session shows no panel and
    // dismisses nothing.
    EXPECT_EQ(panelShown, 2);
    EXPECT_EQ(dismissed, 2);
    EXPECT_TRUE(session->isActive());
}
