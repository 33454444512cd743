// The board panel's rules without a window: which dialog shows, whether
// work would be lost, the search, the selection with its bulk delete, the
// title rename and where a drop goes.
#include "BoardFixture.h"
#include "boards/BoardDropRouter.h"
#include "boards/BoardItemFilter.h"
#include "boards/BoardPanelState.h"

#include <QSignalSpy>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Puts a fresh BoardPanelState over the fixture's session and library for each test. The tests
// change the session or library directly and then ask the state, so they also show that the state
// follows changes it did not make itself.
class PanelState : public BoardFixture {
protected:
    // No base SetUp is called, so session and library must already exist when this runs.
    void SetUp() override { state = std::make_unique<BoardPanelState>(*session, library.get()); }
    // The state was built on the session and the library, so it is destroyed while both are still
    // there.
    void TearDown() override { state.reset(); }

    // Looks up the id by the item's position at the moment of the call. After a removal the same
    // number names another item, so keep an id that is needed later.
    QUuid idAt(int i) const { return session->items().at(i).id; }
    std::unique_ptr<BoardPanelState> state;
};

TEST_F(PanelState, FirstDialogInOrderShows)
{
    using D = BoardPanelState::Dialog;
    // Flags are switched on from the lowest rank to the highest and none is cleared, so each step
    // proves that the new dialog beats those set before it: save, closeConfirm, addText,
    // labelEditor, moveOrCopy.
    BoardPanelState::DialogFlags flags;
    EXPECT_EQ(BoardPanelState::dialogFor(flags), D::none);
    flags.moveOrCopy = true;
    EXPECT_EQ(BoardPanelState::dialogFor(flags), D::moveOrCopy);
    // This flag is an item id instead of a bool. A random id is enough, since the static dialogFor
    // has no board to look it up in.
    flags.editingLabelItemId = QUuid::createUuid();
    EXPECT_EQ(BoardPanelState::dialogFor(flags), D::labelEditor);
    flags.addText = true;
    EXPECT_EQ(BoardPanelState::dialogFor(flags), D::addText);
    flags.closeConfirm = true;
    EXPECT_EQ(BoardPanelState::dialogFor(flags), D::closeConfirm);
    flags.save = true;
    EXPECT_EQ(BoardPanelState::dialogFor(flags), D::save);
    // The save dialog goes: the Add Text dialog under it was kept.
    flags = {};
    flags.save = true;
    flags.addText = true;
    // The whole set of flags is handed over each time, so a caller must pass the dialogs that stay
    // open along with the one that changes.
    state->setDialogs(flags);
    EXPECT_EQ(state->currentDialog(), D::save);
    flags.save = false;
    state->setDialogs(flags);
    EXPECT_EQ(state->currentDialog(), D::addText);
}

TEST_F(PanelState, UnsavedItemsFollowTheKindOfBoard)
{
    // An empty new board has nothing to lose; one item is work.
    EXPECT_FALSE(state->hasUnsavedItems());
    EXPECT_EQ(state->titleText(), "New board");
    EXPECT_EQ(state->titleMark(), "");
    EXPECT_FALSE(state->canSave());
    // The same session turns from nothing to lose into unsaved work by gaining one item, without
    // ever having been saved.
    session->addItems({"one"});
    EXPECT_TRUE(state->hasUnsavedItems());
    EXPECT_EQ(state->saveToolTip(), "Save as new board");
    // Never named: "Untitled", marked unsaved whatever the changes flag says.
    EXPECT_EQ(state->titleText(), "Untitled");
    EXPECT_EQ(state->titleMark(), "\u2022 unsaved");
    session->setHasUnsavedChanges(false);
    EXPECT_EQ(state->titleMark(), "\u2022 unsaved");

    // A saved board, also an empty one, follows its unsaved-changes flag.
    const Board empty = addBoard("Empty");
    session->loadFromBoard(*library->board(empty.id));
    EXPECT_FALSE(state->hasUnsavedItems());
    // The board still has no items, so the answer can come only from the flag, unlike the new
    // board above, where the item decided.
    session->setHasUnsavedChanges(true);
    EXPECT_TRUE(state->hasUnsavedItems());
    EXPECT_EQ(state->titleText(), "Empty");
    EXPECT_EQ(state->titleMark(), "\u2022 edited");
    EXPECT_EQ(state->titleToolTip(), "Click to rename");
    session->setHasUnsavedChanges(false);
    EXPECT_EQ(state->titleMark(), "");
}

TEST_F(PanelState, AccentColourOnlyForALoadedBoardStillInTheLibrary)
{
    EXPECT_FALSE(state->loadedAccentColor());
    const Board plain = addBoard("Plain");
    session->loadFromBoard(*library->board(plain.id));
    EXPECT_FALSE(state->loadedAccentColor());
    // The colour is set after the board was loaded and the board is not loaded again, so the state
    // has to take the colour from the library when asked.
    library->setAccentColor(plain.id, BoardAccentColor::green);
    EXPECT_EQ(state->loadedAccentColor(), BoardAccentColor::green);
    library->deleteBoard(plain.id);
    EXPECT_FALSE(state->loadedAccentColor());
}

TEST_F(PanelState, SearchKeepsBoardPositionsAndShowsFromFiveItems)
{
    // Four items stay just below the limit of five; the next call adds the fifth and brings the
    // search up.
    session->addItems({"alpha", "Beta word", "gamma", "delta"});
    EXPECT_FALSE(state->shouldShowItemSearch());
    session->addItems({"epsilon"});
    EXPECT_TRUE(state->shouldShowItemSearch());

    state->setItemSearchText("  WORD ");
    // The query is trimmed and compared without case, so "  WORD " finds "Beta word". The result
    // holds positions in the full board, here 1, and not positions in the shortened list.
    const auto shown = state->filteredItems();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first(), 1); // still the item of key 2

    // Spaces keep the field but filter nothing.
    state->setItemSearchText("   ");
    EXPECT_EQ(state->filteredItems().size(), 5);
    // Three items remain, which is below five, so the field now stays up only because its text is
    // not empty. The three spaces count as text for this; the empty string set afterwards does
    // not.
    session->remove(QSet<QUuid>{idAt(0), idAt(1)}, false);
    EXPECT_TRUE(state->shouldShowItemSearch()); // a query is typed
    state->setItemSearchText("");
    EXPECT_FALSE(state->shouldShowItemSearch());
}

// Needs no fixture, because the filter works on a plain list of items and a query.
TEST(BoardItemFilter, MatchesLabelsTextAndFileNamesButNotAnAssetsContent)
{
    BoardItem text;
    text.label = "greeting";
    text.content = "hello there";
    BoardItem image;
    image.type = BoardItemType::image;
    image.label = "Photo";
    // For an image the content is not searched, so this word must find nothing, while the file
    // name set on the next line is searched.
    image.content = "secret";
    image.assetFilename = "Holiday.PNG";
    BoardItem labelled;
    labelled.label = "x";
    labelled.content = "y";
    // The custom label is the sole place where "opening" occurs in this item, so a hit proves that
    // custom labels are searched too.
    labelled.customLabel = "Opening Line";
    const QList<BoardItem> items{text, image, labelled};
    auto indexes = [&](const QString& query) { return BoardItemFilter::filter(items, query); };
    EXPECT_EQ(indexes("THERE"), QList<int>{0});
    EXPECT_EQ(indexes("secret"), QList<int>{});
    EXPECT_EQ(indexes("holiday"), QList<int>{1});
    EXPECT_EQ(indexes("opening"), QList<int>{2});
    EXPECT_EQ(indexes(""), (QList<int>{0, 1, 2}));
    // The message quotes the query as typed, with its spaces, although the search itself ignores
    // them.
    EXPECT_EQ(BoardItemFilter::noMatchText(" Zq "), QString::fromUtf8("No items match \u201C Zq \u201D"));
}

TEST_F(PanelState, SelectionTextsCountAndPlural)
{
    // The noun changes between one and several items, and the confirm button leaves it out because
    // the question beside it already has it.
    EXPECT_EQ(BoardPanelState::selectedText(1), "1 selected");
    EXPECT_EQ(BoardPanelState::deleteButtonText(1), "Delete 1 item");
    EXPECT_EQ(BoardPanelState::deleteButtonText(3), "Delete 3 items");
    EXPECT_EQ(BoardPanelState::deleteQuestion(3), "Delete 3 items?");
    EXPECT_EQ(BoardPanelState::confirmButtonText(3), "Delete 3");
}

TEST_F(PanelState, AnyChangeOfTheSelectionWithdrawsTheDeleteQuestion)
{
    session->addItems({"a", "b", "c"});
    state->toggleSelection(idAt(0));
    state->toggleSelection(idAt(1));
    state->toggleSelection(idAt(2));
    state->requestBulkDelete();
    ASSERT_TRUE(state->isConfirmingBulkDelete());
    // Cancelling drops the question alone, so the user can ask again without selecting the three
    // items anew.
    state->cancelBulkDelete();
    EXPECT_EQ(state->selectedItemIDs().size(), 3); // Cancel keeps the selection

    state->requestBulkDelete();
    // Toggling a selected item takes it out, so three become two. The question was asked about
    // three items and must go, or its confirmation would cover a different set.
    state->toggleSelection(idAt(1));
    EXPECT_FALSE(state->isConfirmingBulkDelete());
    EXPECT_EQ(state->selectedItemIDs().size(), 2);
    EXPECT_EQ(session->items().size(), 3); // nothing deleted

    state->deselectAll();
    EXPECT_FALSE(state->isMultiSelectMode());
    state->requestBulkDelete(); // nothing selected: no question
    EXPECT_FALSE(state->isConfirmingBulkDelete());
}

TEST_F(PanelState, ConfirmedDeleteRemovesExactlyTheSelection)
{
    session->addItems({"a", "b", "c", "d"});
    // Cleared after adding the items, so that the flag found set at the end can come only from the
    // delete.
    session->setHasUnsavedChanges(false);
    state->toggleSelection(idAt(1));
    state->toggleSelection(idAt(3));
    state->requestBulkDelete();
    // Returns how many items went. The two chosen ones, at 1 and 3, are not neighbours: removing
    // "b" first moves "d" to position 2, so going by the old positions would miss it.
    EXPECT_EQ(state->confirmBulkDelete(), 2);
    QStringList left;
    for (const BoardItem& item : session->items())
        left << item.content;
    EXPECT_EQ(left, (QStringList{"a", "c"}));
    EXPECT_TRUE(session->hasUnsavedChanges());
    EXPECT_FALSE(state->isMultiSelectMode());
    EXPECT_FALSE(state->isConfirmingBulkDelete());
}

TEST_F(PanelState, ItemsThatLeaveTheBoardLeaveTheSelection)
{
    session->addItems({"a", "b", "c"});
    // Taken before the removal, since position 1 holds "c" afterwards.
    const QUuid gone = idAt(1);
    state->toggleSelection(idAt(0));
    state->toggleSelection(gone);
    state->requestBulkDelete();
    // Created after the toggles, so it counts only what the removal causes: one signal, although
    // the selection shrinks and the question goes as well.
    QSignalSpy changed(state.get(), &BoardPanelState::selectionChanged);

    session->remove(1); // the row's own remove
    EXPECT_EQ(state->selectedItemIDs(), QSet<QUuid>{idAt(0)});
    EXPECT_FALSE(state->isConfirmingBulkDelete());
    EXPECT_EQ(changed.count(), 1);

    // Another board opened: nothing of the old one stays selected, and a
    // click pastes again.
    session->loadFromBoard(*library->board(addBoard("Other", {textItem("x")}).id));
    // The item "a" was still selected when the other board came in, so this shows that loading
    // clears what was left.
    EXPECT_FALSE(state->isMultiSelectMode());
}

TEST_F(PanelState, TitleRenameNamesNewBoardsAndRenamesSavedOnes)
{
    session->addItems({"a"});
    state->beginTitleRename();
    state->setEditingTitleText("  Demo  ");
    // The result is an optional notice for the user. Naming a board that is not in the library yet
    // gives none, and the name is stored trimmed as "Demo".
    EXPECT_FALSE(state->commitTitleRename()); // a new board: named, no notice
    EXPECT_EQ(session->loadedBoardName(), "Demo");
    EXPECT_FALSE(state->isEditingTitle());

    const Board saved = addBoard("Launch");
    session->loadFromBoard(*library->board(saved.id));
    state->beginTitleRename();
    EXPECT_EQ(state->editingTitleText(), "Launch");
    state->setEditingTitleText("   ");
    // Three spaces trim to nothing, which counts as no new name, so the library is not touched and
    // no notice comes back.
    EXPECT_FALSE(state->commitTitleRename()); // blank: unchanged
    EXPECT_EQ(library->board(saved.id)->name, "Launch");

    state->beginTitleRename();
    state->setEditingTitleText("Launch v2");
    // For a saved board the commit goes through to the library at once and returns the notice to
    // show.
    EXPECT_EQ(state->commitTitleRename(), QString::fromUtf8("Renamed to \u201CLaunch v2\u201D"));
    EXPECT_EQ(library->board(saved.id)->name, "Launch v2");

    state->beginTitleRename();
    state->setEditingTitleText("Something else");
    state->cancelTitleRename();
    EXPECT_EQ(library->board(saved.id)->name, "Launch v2");
    // Cancelling also puts the field's text back to the stored name, so the discarded text cannot
    // turn up later.
    EXPECT_EQ(state->editingTitleText(), "Launch v2");
}

TEST_F(PanelState, RefusedRenameKeepsTheOldNameAndSaysSo)
{
    // A board the library no longer holds: the library refuses the rename.
    Board gone;
    // The board gets an id but is never added to the library. The session still reports that id as
    // loaded, so the rename is treated as one of a saved board and reaches the library.
    gone.id = QUuid::createUuid();
    gone.name = QStringLiteral("Launch");
    gone.items = {textItem("a")};
    session->loadFromBoard(gone);
    ASSERT_EQ(session->loadedBoardId(), gone.id);
    state->beginTitleRename();
    state->setEditingTitleText(" Launch v2 ");
    // The notice quotes the trimmed name that was refused, while the session goes on with the old
    // one.
    EXPECT_EQ(state->commitTitleRename(), QString::fromUtf8("Could not save \u201CLaunch v2\u201D"));
    EXPECT_EQ(session->loadedBoardName(), "Launch");
    EXPECT_FALSE(state->isEditingTitle());
    state->beginTitleRename();
    // Editing ended with the failure, and a new start offers the old name instead of the refused
    // text.
    EXPECT_EQ(state->editingTitleText(), "Launch");
}

TEST_F(PanelState, DropsAreRoutedByWhatTheyAre)
{
    // Upper-case endings here and on the PDF show that the file type is found without regard to
    // case.
    const QString png = writeFile("shot.PNG", pngBytes());
    const QString notes = writeFile("notes.md", "# hi");
    const QString pdf = writeFile("paper.PDF", "%PDF-1.4");
    const QString odd = writeFile("data.xyz", "x");
    // A single byte is no real video, so the type and the MIME type must come from the file's
    // name.
    const QString clip = writeFile("clip.mov", "m");

    // The type and mime fields are compared for addAsset alone; in the other rows they are just
    // fillers.
    struct Case {
        QUrl url;
        BoardDrop::Kind kind;
        BoardItemType type;
        std::optional<QString> mime;
    };
    const Case cases[] = {
        {QUrl::fromLocalFile(png), BoardDrop::Kind::addAsset, BoardItemType::image, "image/png"},
        {QUrl::fromLocalFile(pdf), BoardDrop::Kind::addAsset, BoardItemType::file, "application/pdf"},
        {QUrl::fromLocalFile(odd), BoardDrop::Kind::addAsset, BoardItemType::file, std::nullopt},
        {QUrl::fromLocalFile(clip), BoardDrop::Kind::addAsset, BoardItemType::video, "video/quicktime"},
        {QUrl::fromLocalFile(notes), BoardDrop::Kind::addText, BoardItemType::file, std::nullopt},
        {QUrl::fromLocalFile(dir.path()), BoardDrop::Kind::folder, BoardItemType::file, std::nullopt},
        {QUrl::fromLocalFile(dir.path() + "/missing.png"), BoardDrop::Kind::unreadable, BoardItemType::file, std::nullopt},
        {QUrl("https://example.com/a.png"), BoardDrop::Kind::notLocal, BoardItemType::file, std::nullopt},
    };
    for (const Case& c : cases) {
        const BoardDrop drop = BoardDropRouter::route(c.url);
        EXPECT_EQ(drop.kind, c.kind) << c.url.toString().toStdString();
        if (c.kind == BoardDrop::Kind::addAsset) {
            EXPECT_EQ(drop.type, c.type) << c.url.toString().toStdString();
            EXPECT_EQ(drop.mimeType, c.mime) << c.url.toString().toStdString();
            EXPECT_FALSE(drop.askBeforeImport);
            EXPECT_TRUE(drop.problem().isEmpty());
        } else if (c.kind != BoardDrop::Kind::addText) {
            // Kinds that add nothing to the board must carry a reason to show the user. Text drops
            // are left out of both checks.
            EXPECT_FALSE(drop.problem().isEmpty());
        }
    }
}

TEST_F(PanelState, OnlyFilesAboveFiftyMebibytesAsk)
{
    // Tests both sides of the limit: a file of exactly largeFileBytes is taken without asking, one
    // byte more asks.
    for (const qint64 size : {BoardDropRouter::largeFileBytes, BoardDropRouter::largeFileBytes + 1}) {
        const QString path = writeFile(QStringLiteral("big%1.mp4").arg(size), {});
        QFile file(path);
        // Sets the length without writing any content, which is enough because the question
        // depends on the size.
        ASSERT_TRUE(file.resize(size));
        EXPECT_EQ(BoardDropRouter::route(QUrl::fromLocalFile(path)).askBeforeImport,
                  size > BoardDropRouter::largeFileBytes);
    }
}

} // namespace
