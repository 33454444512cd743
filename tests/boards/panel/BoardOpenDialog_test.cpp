// The open dialog over the board panel: its rows follow the library, a row
// replaces the open board, every way out leaves the board as it was, and the
// import row hands the imported board to the session.
#include "../PanelViewFixture.h"
#include "boards/BoardSaveFlow.h"
#include "boards/panel/BoardOpenDialog.h"
#include "ui/DialogButton.h"
#include "ui/WindowDragArea.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

using namespace quorvane;
using namespace quorvane::test;
using Step = BoardSaveFlow::Step;

namespace {

// Opens saved boards through the dialog and checks its rows, its ways out and what each does to
// the session. A test fills the library with addBoard, shows the panel and calls
// openDialogFromHeader; with unsaved items in the session it goes through attemptOpen and
// confirmDiscard instead. It then clicks or types, and expectClosedAndKeyboardBack checks the
// dialog, the save flow, the panel state and the keyboard together. New boards go to the front of
// the library, so the expected titles run from the last board added to the first.
class OpenDialog : public PanelViewFixture {
protected:
    // Reads through view, so it can be used only after showPanel has built one.
    BoardOpenDialog* dialog() const { return view->openDialog(); }

    // The header's Open with nothing to lose: the dialog at once.
    void openDialogFromHeader()
    {
        view->attemptOpen();
        ASSERT_TRUE(dialog()->isShown());
        ASSERT_EQ(view->state().currentDialog(), BoardPanelState::Dialog::open);
        // The dialog is up at once, but the keyboard may come later, so it is waited for before a
        // test types. A failed check in this helper leaves the helper only, not the test that
        // called it.
        QTRY_VERIFY_WITH_TIMEOUT(panel->holdsKeyboard(), 30000);
    }

    QStringList rowTitles() const
    {
        QStringList out;
        for (BoardOpenRow* row : dialog()->boardRows())
            out << row->title();
        return out;
    }
    QStringList rowSubtitles() const
    {
        QStringList out;
        for (BoardOpenRow* row : dialog()->boardRows())
            out << row->subtitle();
        return out;
    }

    // The logical state has to change at once, so it is checked without a wait. The widget may
    // stay visible while it goes, and the keyboard may return later, so those two are waited for.
    void expectClosedAndKeyboardBack()
    {
        EXPECT_FALSE(dialog()->isShown());
        EXPECT_EQ(view->saveFlow().step(), Step::idle);
        EXPECT_EQ(view->state().currentDialog(), BoardPanelState::Dialog::none);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog()->isVisible(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->holdsKeyboard(), 30000);
    }
};

TEST(OpenDialogTexts, CountsAreWrittenWithTheirWord)
{
    // Only a count of exactly 1 takes the singular; 0 and 11 guard against a rule that looks at
    // small numbers or at the last digit.
    const std::pair<int, const char*> items[] = {{0, "0 items"}, {1, "1 item"}, {2, "2 items"}, {11, "11 items"}};
    for (const auto& [count, text] : items)
        EXPECT_EQ(BoardOpenDialog::itemCountText(count), QString(text));
    EXPECT_EQ(BoardOpenDialog::savedCountText(0), "0 saved");
    EXPECT_EQ(BoardOpenDialog::savedCountText(3), "3 saved");
}

TEST_F(OpenDialog, RowsShowTheLibraryInItsOwnOrderAndFollowIt)
{
    addBoard("Empty");
    const Board one = addBoard("One", {textItem("a")});
    addBoard("Two", {textItem("a"), textItem("b")});
    // The three adds leave Two, One, Empty. Moving One to the place of the first board gives One,
    // Two, Empty, an order that neither the names nor the times of adding would produce.
    library->reorderBoard(one.id, library->boards().first().id); // the user's order, not by name or date
    const QStringList order = names();
    ASSERT_EQ(order, (QStringList{"One", "Two", "Empty"}));
    showPanel();
    EXPECT_FALSE(dialog()->isVisible());

    openDialogFromHeader();
    EXPECT_EQ(rowTitles(), order);
    EXPECT_EQ(rowSubtitles(), (QStringList{"1 item", "2 items", "0 items"}));
    EXPECT_EQ(dialog()->countLabel()->text(), "3 saved");
    EXPECT_FALSE(dialog()->emptyNote()->isVisible());
    EXPECT_TRUE(dialog()->listArea()->isVisible());
    EXPECT_TRUE(dialog()->importRow()->isVisible());
    EXPECT_EQ(dialog()->importRow()->title(), "Import Board\u2026");
    EXPECT_EQ(dialog()->importRow()->subtitle(), "Open a .qvboard file from disk");
    // Every control can be found and pressed by its name.
    EXPECT_EQ(dialog()->boardRows().at(1)->accessibleName(), "Open Two");
    EXPECT_EQ(dialog()->importRow()->accessibleName(), "Import Board\u2026");
    EXPECT_EQ(dialog()->cancelButton()->accessibleName(), "Cancel");
    // The card spans the panel but for its margins.
    EXPECT_EQ(dialog()->card()->width(), panel->width() - 32);

    // Added, renamed and deleted elsewhere while the dialog shows.
    const Board added = addBoard("Added", {textItem("x")});
    // The rename changes the title but not the place: with Added in front the rows are Added, Uno,
    // Two, Empty until the last one is deleted.
    library->rename(one.id, "Uno");
    library->deleteBoard(library->boards().last().id); // "Empty"
    EXPECT_EQ(rowTitles(), (QStringList{"Added", "Uno", "Two"}));
    // One board came and one went, so the count is 3 as before, and only the titles above show
    // that the rows were followed.
    EXPECT_EQ(dialog()->countLabel()->text(), "3 saved");
    library->deleteBoard(added.id);
    EXPECT_EQ(dialog()->countLabel()->text(), "2 saved");
}

TEST_F(OpenDialog, AnEmptyLibraryShowsTheNoteWithImportAndCancel)
{
    const Board only = addBoard("Only", {textItem("a")});
    showPanel();
    openDialogFromHeader();
    // Deleted while the dialog is open, so the note has to take the place of a list that is
    // already showing.
    library->deleteBoard(only.id);

    EXPECT_EQ(dialog()->countLabel()->text(), "0 saved");
    EXPECT_TRUE(dialog()->boardRows().isEmpty());
    EXPECT_TRUE(dialog()->emptyNote()->isVisible());
    EXPECT_EQ(dialog()->emptyNote()->text(), "No saved boards yet.\nSave one, or import a .qvboard below.");
    EXPECT_FALSE(dialog()->listArea()->isVisible());
    EXPECT_TRUE(dialog()->importRow()->isVisible());
    EXPECT_TRUE(dialog()->cancelButton()->isVisible());
    click(dialog()->cancelButton());
    expectClosedAndKeyboardBack();
}

TEST_F(OpenDialog, ManyBoardsScrollInsideTheListWhileImportAndCancelStay)
{
    for (int i = 0; i < 20; ++i)
        addBoard(QStringLiteral("Board %1").arg(i));
    // Added last, so the long name is in the first row, which is the one measured below.
    addBoard(QString(300, QLatin1Char('W')));
    showPanel();
    openDialogFromHeader();
    QScrollArea* list = dialog()->listArea();
    // A long name is cut, never widening the row past the list.
    EXPECT_LE(dialog()->boardRows().first()->width(), list->viewport()->width());
    // A maximum of 0 means there is nothing to scroll sideways, while the vertical maximum below
    // has to be above 0 because the rows don't fit the capped height.
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(list->height(), BoardOpenDialog::maxListHeight);
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
    const QRect card = dialog()->card()->geometry();
    // Import and Cancel are mapped into the dialog's coordinates so that their rectangles can be
    // compared with the card's geometry.
    const QRect import(dialog()->importRow()->mapTo(dialog(), QPoint()), dialog()->importRow()->size());
    const QRect cancel(dialog()->cancelButton()->mapTo(dialog(), QPoint()), dialog()->cancelButton()->size());
    EXPECT_TRUE(card.contains(import));
    EXPECT_TRUE(card.contains(cancel));

    // The last board, reached from the keyboard, scrolls into sight.
    QApplication::setActiveWindow(panel.get());
    BoardOpenRow* last = dialog()->boardRows().last();
    last->setFocus(Qt::TabFocusReason);
    // Mapped after the focus change, so it gives the row's place once the list has scrolled. The
    // whole row has to be inside the viewport, not just its edge.
    const QRect shown(last->mapTo(list->viewport(), QPoint()), last->size());
    EXPECT_TRUE(list->viewport()->rect().contains(shown));
}

TEST_F(OpenDialog, ARowReplacesTheOpenBoardAfterTheQuestionAndCloses)
{
    const Board home = addBoard("Home", {textItem("h1")});
    const Board work = addBoard("Work", {textItem("w1"), textItem("w2")});
    session->loadFromBoard(home);
    // From here the session has two items and the library's Home only one, which is what makes the
    // dialog ask first.
    session->addItems({"unsaved"});
    showPanel();

    // Called directly, as openDialogFromHeader expects the dialog at once and would fail on the
    // question about unsaved work.
    view->attemptOpen();
    ASSERT_EQ(view->saveFlow().step(), Step::openConfirm);
    EXPECT_FALSE(dialog()->isShown()) << "unsaved work is asked about first";
    view->saveFlow().confirmDiscard();
    QTRY_VERIFY_WITH_TIMEOUT(dialog()->isShown(), 30000);
    // The two are h1 and the unsaved item: agreeing to discard doesn't drop them yet.
    EXPECT_EQ(session->items().size(), 2) << "nothing changes before a board is picked";

    ASSERT_EQ(rowTitles(), (QStringList{"Work", "Home"}));
    click(dialog()->boardRows().at(0));
    EXPECT_EQ(session->loadedBoardId(), work.id);
    EXPECT_EQ(session->items().size(), 2);
    // Work has two items, just as the session had before, so the count alone wouldn't show that
    // the board was replaced; the content does.
    EXPECT_EQ(session->items().at(1).content, "w2");
    EXPECT_FALSE(session->hasUnsavedChanges());
    EXPECT_EQ(view->state().titleText(), "Work");
    EXPECT_EQ(view->itemList()->rows().size(), 2);
    expectClosedAndKeyboardBack();
    EXPECT_EQ(library->board(home.id)->items.size(), 1) << "the discarded change never reached the library";
}

TEST_F(OpenDialog, PickingTheOpenBoardLoadsItAgainFromTheLibrary)
{
    const Board home = addBoard("Home", {textItem("h1")});
    session->loadFromBoard(home);
    session->addItems({"unsaved"});
    showPanel();
    view->attemptOpen();
    view->saveFlow().confirmDiscard();
    QTRY_VERIFY_WITH_TIMEOUT(dialog()->isShown(), 30000);
    click(dialog()->boardRows().at(0));
    // The id was the same before the click. The reload shows in the items, which go from two back
    // to the one the library holds.
    EXPECT_EQ(session->loadedBoardId(), home.id);
    ASSERT_EQ(session->items().size(), 1);
    EXPECT_EQ(session->items().at(0).content, "h1");
    EXPECT_FALSE(session->hasUnsavedChanges());
}

// From the keyboard: Tab reaches a board's row, and Space or Return opens it.
TEST_F(OpenDialog, SpaceOrReturnOnARowOpensItsBoard)
{
    const Board home = addBoard("Home", {textItem("h1")});
    const Board work = addBoard("Work", {textItem("w1"), textItem("w2")});
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(int(key));
        // Each round starts again from Home, so that finding Work loaded afterwards is due to the
        // key of this round.
        session->loadFromBoard(home);
        // The panel is built and shown in the first round only, and the second uses the same one.
        if (!view)
            showPanel();
        openDialogFromHeader();
        // Qt reports a widget as focused only in the active window, so without this the hasFocus
        // check below would fail.
        QApplication::setActiveWindow(panel.get());
        ASSERT_EQ(rowTitles(), (QStringList{"Work", "Home"}));
        BoardOpenRow* row = dialog()->boardRows().at(0);
        row->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(row->hasFocus());
        QTest::keyClick(row, key);
        EXPECT_EQ(session->loadedBoardId(), work.id);
        expectClosedAndKeyboardBack();
    }
}

// Tab goes down the boards as they are listed, then to Import and Cancel,
// and round again: nothing else of the card stops it.
TEST_F(OpenDialog, TabGoesDownTheBoardsThenImportAndCancel)
{
    const Board home = addBoard("Home", {textItem("h1")});
    addBoard("Work", {textItem("w1")});
    addBoard("Notes", {textItem("n1")});
    session->loadFromBoard(home);
    showPanel();
    openDialogFromHeader();
    QApplication::setActiveWindow(panel.get());
    ASSERT_EQ(rowTitles(), (QStringList{"Notes", "Work", "Home"}));

    QStringList reached;
    // There are five stops, three boards and two buttons, so the sixth press shows the way back
    // round to the first board.
    for (int press = 0; press < 6; ++press) {
        // Tab goes to whatever has the focus, as a typed key would, and to the dialog when nothing
        // has it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        reached << (focused ? focused->accessibleName() : QStringLiteral("(none)"));
    }
    EXPECT_EQ(reached, (QStringList{"Open Notes", "Open Work", "Open Home", "Import Board\u2026", "Cancel",
                                    "Open Notes"}));
}

TEST_F(OpenDialog, CancelEscapeAndTheBackdropLeaveTheOpenBoardAlone)
{
    const Board home = addBoard("Home", {textItem("h1")});
    addBoard("Work", {textItem("w1")});
    session->loadFromBoard(home);
    showPanel();
    // Each way is a name for the trace and a function that runs only in its own round, after the
    // dialog has been opened again.
    const QList<std::pair<const char*, std::function<void()>>> ways = {
        {"Cancel", [this] { click(dialog()->cancelButton()); }},
        {"Escape", [this] { QTest::keyClick(dialog(), Qt::Key_Escape); }},
        {"Escape on a focused row", [this] {
             // Here the key is sent to the row and not to the dialog, so the row must let Escape
             // through for the dialog to close.
             dialog()->boardRows().at(0)->setFocus();
             QTest::keyClick(dialog()->boardRows().at(0), Qt::Key_Escape);
         }},
        {"backdrop", [this] { click(dialog(), QPoint(4, dialog()->height() - 4)); }},
    };
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        openDialogFromHeader();
        close();
        expectClosedAndKeyboardBack();
        EXPECT_EQ(session->loadedBoardId(), home.id);
        EXPECT_EQ(session->items().size(), 1);
        EXPECT_FALSE(session->hasUnsavedChanges());
    }
}

TEST_F(OpenDialog, TheTopBandMovesThePanelInsteadOfClosing)
{
    addBoard("Home");
    showPanel();
    openDialogFromHeader();
    // childAt gives the innermost child at that point, 10 pixels below the top in the middle. The
    // cast yields null if anything but the drag area lies there, and the assert then stops the
    // test.
    auto* band = qobject_cast<WindowDragArea*>(dialog()->childAt(dialog()->width() / 2, 10));
    ASSERT_TRUE(band);
    click(band, QPoint(4, 10));
    EXPECT_TRUE(dialog()->isShown());
    // A click on the card itself closes nothing either.
    click(dialog()->card(), QPoint(dialog()->card()->width() / 2, 4));
    EXPECT_TRUE(dialog()->isShown());
}

TEST_F(OpenDialog, ImportClosesTheDialogThenOpensTheImportedBoard)
{
    const Board home = addBoard("Home", {textItem("h1")});
    session->loadFromBoard(home);
    showPanel();

    // The user cancels the archive dialog: the open board stays.
    openDialogFromHeader();
    click(dialog()->importRow());
    expectClosedAndKeyboardBack();
    // One import request has arrived. Its callback is left uncalled, which is how a cancelled
    // import looks to the session.
    QTRY_COMPARE_WITH_TIMEOUT(imports.size(), 1, 30000);
    EXPECT_EQ(session->loadedBoardId(), home.id);

    // An archive is chosen and imported: its board is opened.
    openDialogFromHeader();
    click(dialog()->importRow());
    QTRY_COMPARE_WITH_TIMEOUT(imports.size(), 2, 30000);
    const Board imported = addBoard("From archive", {textItem("i1"), textItem("i2")});
    // Calls the callback of the second request with the finished board, and only this makes the
    // session open it. The board is in the library by then, added on the line before.
    imports.last()(imported);
    EXPECT_EQ(session->loadedBoardId(), imported.id);
    EXPECT_EQ(view->state().titleText(), "From archive");
    EXPECT_EQ(session->items().size(), 2);
    EXPECT_FALSE(dialog()->isShown());
}

TEST_F(OpenDialog, TheSaveDialogTakesPrecedenceAndTheKeyboardStaysWithIt)
{
    addBoard("Home");
    showPanel();
    openDialogFromHeader();
    // Starts from the flags as they are and changes only save, so the open dialog stays requested
    // beneath the other one.
    BoardPanelState::DialogFlags flags = view->state().dialogs();
    flags.save = true; // another dialog on top, as the state orders them
    view->state().setDialogs(flags);
    EXPECT_FALSE(dialog()->isShown());
    EXPECT_TRUE(panel->holdsKeyboard()) << "only the dialog's own closing gives the keyboard back";
    flags.save = false;
    view->state().setDialogs(flags);
    // It comes back without another attemptOpen, because its own flag was set all along and only
    // the save flag had kept it hidden.
    EXPECT_TRUE(dialog()->isShown());
}

} // namespace
