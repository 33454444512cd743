// The Boards tab inside the picker, driven as a user does: the list with
// pinned boards first, the search that finds boards and items, Return on a
// found item, renaming in place, the delete question, and pins and
// colours reaching the library.
#include "PickerViewFixture.h"
#include "WidgetsMade.h"
#include "boards/BoardSession.h"
#include "boards/BoardStore.h"
#include "boards/ui/BoardDeleteDialog.h"
#include "boards/ui/BoardItemLines.h"
#include "boards/ui/BoardItemResultRow.h"
#include "boards/ui/BoardRowButton.h"
#include "boards/ui/BoardRowView.h"
#include "boards/ui/BoardsTabModel.h"
#include "boards/ui/BoardsTabControls.h"
#include "boards/ui/BoardsTabView.h"
#include "ui/DialogButton.h"
#include "picker/PickerHeader.h"
#include "picker/PickerTabButton.h"
#include "picker/state/PickerNavState.h"
#include "ui/EmptyStateView.h"
#include "ui/LineClampedLabel.h"
#include "ui/ScrolledAwayAccessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

BoardItem textItem(const QString& content)
{
    BoardItem item;
    item.content = content;
    item.label = content;
    return item;
}

class PickerBoardsTab : public ::testing::Test, protected PickerWithBoardsFixture {
protected:
    PickerBoardsTab()
    {
        services.boards.showToast = [this](const QString& text) { toasts << text; };
    }

    void openOnBoards()
    {
        open();
        PickerTabButton* button = view().header()->tabButton(PickerTab::boards);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        settle();
    }
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void type(const QString& text)
    {
        view().searchField()->setFocus();
        QTest::keyClicks(view().searchField(), text);
        settle();
    }
    BoardsTabView& tab() const { return *view().boardsTab(); }
    QStringList shownBoards() const
    {
        QStringList out;
        for (BoardRowView* row : tab().boardRows())
            out << row->board().name;
        return out;
    }

    QStringList toasts;
};

} // namespace

TEST_F(PickerBoardsTab, TheEmptyStateFitsTheShortestPickerUnderTwoBanners)
{
    store->pauseCapture(300); // the pause banner under the privacy banner
    openOnBoards();
    ASSERT_EQ(view().bannerArea()->shownBanners().size(), 2);
    QScrollArea* scroll = tab().scrollArea();
    ASSERT_TRUE(waitUntil([&] { return scroll->viewport()->height() > 0; }));
    settle();
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << "no scroll bar for nothing";
    SymbolTextButton* sample = tab().sampleButton();
    ASSERT_TRUE(sample);
    const QRect button(sample->mapTo(scroll->viewport(), QPoint(0, 0)), sample->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(button)) << "\"Try sample board\" is whole";
}

// The rows are made when the tab shows, in its first frame: a picker
// opened on another tab, and a library changed meanwhile, make none.
TEST_F(PickerBoardsTab, BoardRowsAreMadeWhenTheTabShows)
{
    for (int i = 0; i < 30; ++i)
        addBoard(QStringLiteral("Board %1").arg(i));
    open();
    ASSERT_NE(view().tabContent(), view().boardsTab());
    EXPECT_TRUE(tab().boardRows().isEmpty());
    WidgetsMade made(tab().scrollArea()->widget());
    addBoard(QStringLiteral("Added"));
    settle();
    EXPECT_EQ(made.count, 0) << "rows made for a tab not shown";

    PickerTabButton* button = view().header()->tabButton(PickerTab::boards);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    ASSERT_EQ(tab().boardRows().size(), 31);
    EXPECT_EQ(tab().boardRows().first()->board().name, QStringLiteral("Added"));
    EXPECT_TRUE(tab().boardRows().first()->isVisible());
}

TEST_F(PickerBoardsTab, PinnedBoardFirstThenTheOthersInLibraryOrder)
{
    addBoard("Alpha");
    addBoard("Pinned", {}, true);
    addBoard("Gamma"); // library: Gamma, Pinned, Alpha
    openOnBoards();
    EXPECT_EQ(view().tabContent(), view().boardsTab());
    EXPECT_EQ(shownBoards(), (QStringList{"Pinned", "Gamma", "Alpha"}));
    EXPECT_TRUE(tab().sectionHeaders().isEmpty());
    EXPECT_TRUE(tab().boardRows().first()->findChild<QWidget*>(QStringLiteral("pinMark")));
}

TEST_F(PickerBoardsTab, SearchShowsMatchingBoardsAndItemsAndReturnOpensAFoundItem)
{
    const Board stock = addBoard("Stock", {textItem("apples"), textItem("inv-42 pears")});
    addBoard("Inventory", {textItem("bolts")});
    QSignalSpy focus(session.get(), &BoardSession::focusItemRequested);
    openOnBoards();

    type(QStringLiteral("inv"));
    EXPECT_EQ(shownBoards(), QStringList{"Inventory"});
    ASSERT_EQ(tab().itemRows().size(), 1);
    EXPECT_EQ(tab().itemRows().first()->result().item.content, "inv-42 pears");
    ASSERT_EQ(tab().sectionHeaders().size(), 2);

    key(Qt::Key_Down); // from the board to the item
    key(Qt::Key_Return);
    ASSERT_TRUE(focus.count() > 0 || focus.wait(30000));
    EXPECT_EQ(session->loadedBoardId(), stock.id);
    EXPECT_EQ(session->pendingFocusItem(), stock.items.at(1).id);
    EXPECT_TRUE(session->isActive());
    EXPECT_FALSE(picker->window()->isVisible()) << "opening a board closes the picker";
}

TEST_F(PickerBoardsTab, ASearchThatFindsNothingSaysSo)
{
    addBoard("Stock");
    openOnBoards();
    type(QStringLiteral("zzz"));
    ASSERT_TRUE(tab().noMatchesState());
    auto* text = tab().noMatchesState()->findChild<QLabel*>(QStringLiteral("noMatchesText"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), QStringLiteral("No boards match \u201Czzz\u201D"));
    EXPECT_TRUE(tab().newBoardButton()->isVisible());
}

TEST_F(PickerBoardsTab, RenameInPlaceCommitsOnceByReturnAndByLeavingTheField)
{
    const Board notes = addBoard("Notes");
    openOnBoards();
    BoardRowView* row = tab().boardRow(notes.id);
    ASSERT_TRUE(row);
    QTest::mouseClick(row->renameButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(row->isRenaming());
    QLineEdit* field = row->renameField();
    EXPECT_EQ(field->text(), "Notes");
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("  Work  "));
    QTest::keyClick(field, Qt::Key_Return);
    // The field loses the keyboard as it closes: no second rename.
    view().searchField()->setFocus();
    settle();
    EXPECT_EQ(library->board(notes.id)->name, "Work");
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Renamed to \u201CWork\u201D")});

    // Leaving the field commits like Return; a blank name renames nothing
    // and tells nothing.
    row = tab().boardRow(notes.id);
    row->startRename();
    settle();
    row->renameField()->setFocus();
    row->renameField()->setText(QStringLiteral("Desk"));
    view().searchField()->setFocus();
    settle();
    EXPECT_EQ(library->board(notes.id)->name, "Desk");

    row = tab().boardRow(notes.id);
    row->startRename();
    row->renameField()->setText(QStringLiteral("   "));
    row->commitRename();
    settle();
    EXPECT_EQ(library->board(notes.id)->name, "Desk");
    EXPECT_EQ(toasts.size(), 2);

    // While renaming, a click on the row does not open the board.
    row = tab().boardRow(notes.id);
    row->startRename();
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->header()->geometry().center() + QPoint(-40, 0));
    EXPECT_FALSE(session->loadedBoardId());
}

TEST_F(PickerBoardsTab, DeleteAsksFirstAndEscapeOrCancelKeepsTheBoard)
{
    const Board keep = addBoard("Keep");
    const Board gone = addBoard("Gone");
    openOnBoards();

    tab().boardRow(keep.id)->deleteButton()->click();
    ASSERT_TRUE(tab().deleteDialog());
    EXPECT_TRUE(tab().deleteDialog()->isVisible());
    key(Qt::Key_Escape);
    settle();
    EXPECT_FALSE(tab().deleteDialog());
    EXPECT_TRUE(picker->window()->isVisible()) << "Escape answers the question, not the picker";

    tab().boardRow(gone.id)->deleteButton()->click();
    tab().deleteDialog()->cancelButton()->click();
    EXPECT_TRUE(library->board(gone.id));

    tab().boardRow(gone.id)->deleteButton()->click();
    tab().deleteDialog()->deleteButton()->click();
    settle();
    EXPECT_FALSE(library->board(gone.id));
    EXPECT_EQ(shownBoards(), QStringList{"Keep"});
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Deleted \u201CGone\u201D")});
}

// From the keyboard alone: Tab brings the keyboard into the question and
// goes round its two buttons without reaching the tab beneath; Return
// presses the one that has it.
TEST_F(PickerBoardsTab, TabReachesTheDeleteQuestionsButtonsAndReturnPressesOne)
{
    addBoard("Keep");
    const Board gone = addBoard("Gone");
    openOnBoards();

    tab().boardRow(gone.id)->deleteButton()->click();
    BoardDeleteDialog* question = tab().deleteDialog();
    ASSERT_TRUE(question);
    key(Qt::Key_Tab);
    EXPECT_TRUE(question->cancelButton()->hasFocus());
    key(Qt::Key_Tab);
    EXPECT_TRUE(question->deleteButton()->hasFocus());
    key(Qt::Key_Tab);
    EXPECT_TRUE(question->cancelButton()->hasFocus()) << "round again, never on to the tab beneath";
    EXPECT_EQ(picker->navState().activeTab(), PickerTab::boards);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(question->deleteButton()->hasFocus());

    key(Qt::Key_Return);
    settle();
    EXPECT_FALSE(library->board(gone.id));
    EXPECT_EQ(shownBoards(), QStringList{"Keep"});
    EXPECT_TRUE(picker->window()->isVisible());
}

TEST_F(PickerBoardsTab, PinAndColourGoStraightToTheLibrary)
{
    const Board a = addBoard("A");
    const Board b = addBoard("B");
    openOnBoards();
    tab().boardRow(a.id)->pinButton()->click();
    settle();
    EXPECT_TRUE(library->board(a.id)->isPinned);
    EXPECT_EQ(shownBoards(), (QStringList{"A", "B"}));

    std::unique_ptr<QMenu> menu = tab().boardRow(b.id)->buildMenu();
    QMenu* colors = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == "Color")
            colors = action->menu();
    ASSERT_TRUE(colors);
    QStringList titles;
    for (QAction* action : colors->actions())
        if (!action->isSeparator())
            titles << action->text();
    EXPECT_EQ(titles.last(), QStringLiteral("Default \u2713"));
    colors->actions().at(3)->trigger(); // Red
    EXPECT_EQ(library->board(b.id)->accentColor, BoardAccentColor::red);

    QStringList entries;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            entries << action->text();
    EXPECT_EQ(entries, (QStringList{"Open", "Pin to top", "Duplicate", QStringLiteral("Rename\u2026"), "Color",
                                    QStringLiteral("Export\u2026"), "Delete"}))
        << "no translation while nothing can translate";
}

TEST_F(PickerBoardsTab, ExpandedRowListsEveryItemAndSurvivesALibraryChange)
{
    QList<BoardItem> items;
    for (int i = 1; i <= 40; ++i)
        items << textItem(QStringLiteral("line %1").arg(i));
    const Board big = addBoard("Big", items);
    openOnBoards();
    BoardRowView* row = tab().boardRow(big.id);
    row->expandButton()->click();
    settle();
    ASSERT_TRUE(row->itemList());
    EXPECT_TRUE(row->itemList()->isVisible());
    EXPECT_EQ(row->expandButton()->toolTip(), "Hide items");
    // Forty short lines lie within the reach of the view.
    const QList<BoardItemLine*> lines = row->itemList()->lines();
    ASSERT_EQ(lines.size(), 40);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(lines.at(i)->index(), i);
        ASSERT_EQ(lines.at(i)->findChildren<LineClampedLabel*>().size(), 1);
        EXPECT_EQ(lines.at(i)->findChild<LineClampedLabel*>()->text(), QStringLiteral("line %1").arg(i + 1));
    }

    library->togglePinned(big.id);
    settle();
    EXPECT_TRUE(tab().boardRow(big.id)->isExpanded());
}

// A screen reader meets a board row as a list item: pressing it opens the
// board as a click does, and its menu action opens the board's menu.
TEST_F(PickerBoardsTab, AScreenReaderOpensABoardAndItsMenuFromTheRow)
{
    const Board launch = addBoard("Launch", {textItem("release notes")});
    openOnBoards();
    ASSERT_EQ(shownBoards(), QStringList{"Launch"});
    BoardRowView* row = tab().boardRows().first();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(row);
    ASSERT_TRUE(iface && iface->actionInterface());
    EXPECT_EQ(iface->role(), QAccessible::ListItem);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Launch"));
    EXPECT_EQ(iface->actionInterface()->actionNames(),
              (QStringList{QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::showMenuAction()}));

    iface->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Open"));
    menu->close();
    ASSERT_TRUE(waitUntil([] { return !QApplication::activePopupWidget(); }));

    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(waitUntil([&] { return session->loadedBoardId() == launch.id; }));
    EXPECT_TRUE(session->isActive());
}

// The keys reach everything a board row offers: Down lands on a row, which a
// screen reader hears as the list's focused, selected child; Right goes
// along the row's buttons and Space presses one; the Menu key and
// Shift+F10 open the row's menu with its first entry active; Delete asks
// about the board as its delete button does.
TEST_F(PickerBoardsTab, TheKeysReachABoardRowsButtonsAndItsMenu)
{
    addBoard("Launch", {textItem("release notes")});
    openOnBoards();
    key(Qt::Key_Down);
    BoardRowView* row = tab().boardRows().first();
    ASSERT_TRUE(waitUntil([&] { return row->isHighlighted() && tab().keyboardHome()->hasFocus(); }));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(tab().keyboardHome());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    QAccessibleInterface* focused = list->focusChild();
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->text(QAccessible::Name), QStringLiteral("Launch"));
    EXPECT_TRUE(focused->state().focused);
    EXPECT_TRUE(focused->state().selected);

    key(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), row->pinButton()) << "its first button, shown for the keyboard";
    EXPECT_TRUE(row->pinButton()->isVisible());
    key(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), row->renameButton());
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_TRUE(tab().keyboardHome()->hasFocus()) << "left of the first button: the row";
    key(Qt::Key_Right);
    key(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return library->boards().first().isPinned; })) << "Space pressed Pin";
    // The rows are made anew for the pinned board: the keyboard is back on
    // them, not lost with the button it was on.
    ASSERT_TRUE(waitUntil([&] { return tab().keyboardHome()->hasFocus(); }));

    for (const auto& [menuKey, mods] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
                                        std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        SCOPED_TRACE(int(menuKey));
        key(menuKey, mods);
        QMenu* menu = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu && menu->activeAction();
        }));
        EXPECT_EQ(menu->activeAction()->text(), QStringLiteral("Open")) << "the keys start on the first entry";
        menu->close();
        ASSERT_TRUE(waitUntil([] { return !QApplication::activePopupWidget(); }));
    }

    key(Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return tab().model().deleteConfirmBoard().has_value(); }));
    EXPECT_EQ(library->boards().size(), 1u) << "asked, not deleted";
}

// An item the tab's search found is pressed by a screen reader as a click
// does; the tab's empty state is read as its words.
TEST_F(PickerBoardsTab, FoundItemsArePressedAndTheEmptyStateIsRead)
{
    openOnBoards();
    QAccessibleInterface* words = QAccessible::queryAccessibleInterface(
        tab().emptyState()->findChild<EmptyStateView*>());
    ASSERT_TRUE(words);
    EXPECT_EQ(words->role(), QAccessible::StaticText);
    EXPECT_EQ(words->text(QAccessible::Name), QStringLiteral("Build your first board"));
    EXPECT_TRUE(words->text(QAccessible::Description).startsWith(QStringLiteral("A board is a collection")));

    addBoard("Stock", {textItem("apples"), textItem("pears")});
    QSignalSpy focus(session.get(), &BoardSession::focusItemRequested);
    type(QStringLiteral("pear"));
    ASSERT_TRUE(waitUntil([&] { return tab().itemRows().size() == 1; }));
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(tab().itemRows().first());
    ASSERT_TRUE(found && found->actionInterface());
    EXPECT_EQ(found->role(), QAccessible::ListItem);
    EXPECT_EQ(found->text(QAccessible::Name), QStringLiteral("pears"));
    found->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(waitUntil([&] { return focus.count() == 1; })) << "its board opens at the item";
}

// The delete question takes the keyboard as it comes, so a screen reader
// reads it and Escape answers it, and hands it back as it goes: to the
// list the keys were on, or to the button that asked; after a Delete, to
// the list. While it shows, the rows beneath are off the screen for a
// reader and refuse a press.
TEST_F(PickerBoardsTab, TheDeleteQuestionTakesTheKeyboardAndGivesItBack)
{
    installScrolledAwayStates();
    addBoard("Keep");
    const Board gone = addBoard("Gone");
    openOnBoards();

    struct Ask {
        const char* how;
        std::function<QWidget*()> reach; // the keyboard goes where it asks from
        Qt::Key key;                     // which asks
        std::function<void()> answer;
    };
    const QList<Ask> asks = {
        {"Delete on the list, then Escape", [&] {
             key(Qt::Key_Down);
             return tab().keyboardHome();
         },
         Qt::Key_Delete, [&] { key(Qt::Key_Escape); }},
        {"Space on the row's delete button, then Cancel", [&]() -> QWidget* {
             for (int i = 0; i < 3; ++i)
                 key(Qt::Key_Right);
             return tab().boardRow(gone.id)->deleteButton();
         },
         Qt::Key_Space, [&] { tab().deleteDialog()->cancelButton()->click(); }},
    };
    for (const Ask& ask : asks) {
        SCOPED_TRACE(ask.how);
        QWidget* askedFrom = ask.reach();
        settle();
        ASSERT_TRUE(waitUntil([&] { return askedFrom->hasFocus(); }));
        key(ask.key);
        settle();
        BoardDeleteDialog* question = tab().deleteDialog();
        ASSERT_TRUE(question);
        ASSERT_TRUE(waitUntil([&] { return question->hasFocus(); })) << "the question has the keyboard";
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(tab().boardRow(gone.id));
        EXPECT_TRUE(row->state().offscreen);
        EXPECT_TRUE(row->actionInterface()->actionNames().isEmpty());
        row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        settle();
        EXPECT_FALSE(session->isActive()) << "the board beneath the question was opened";

        ask.answer();
        settle();
        EXPECT_FALSE(tab().deleteDialog());
        ASSERT_TRUE(library->board(gone.id));
        EXPECT_TRUE(waitUntil([&] { return askedFrom->hasFocus(); })) << "back where it was asked";
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(tab().boardRow(gone.id))->state().offscreen);
    }

    // Delete answered: the button that asked went with its board.
    key(Qt::Key_Space);
    settle();
    ASSERT_TRUE(tab().deleteDialog());
    tab().deleteDialog()->deleteButton()->click();
    settle();
    EXPECT_FALSE(library->board(gone.id));
    EXPECT_TRUE(waitUntil([&] { return tab().keyboardHome()->hasFocus(); })) << "the button went: the list";
}

// The arrows move through the rows of the tab on screen only: on the
// Clipboard tab, the hidden Boards list keeps no highlight, and none of its
// rows is a screen reader's selected one.
TEST_F(PickerBoardsTab, TheHiddenBoardsListFollowsNoKeysOfAnotherTab)
{
    addBoard("Launch");
    addBoard("Notes");
    store->setItems(texts(3));
    open();
    ASSERT_EQ(picker->navState().activeTab(), PickerTab::clipboard);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    settle();
    for (BoardRowView* row : tab().boardRows()) {
        EXPECT_FALSE(row->isHighlighted()) << row->board().name.toStdString();
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(row)->state().selected) << row->board().name.toStdString();
    }

    // On its own tab it follows them.
    PickerTabButton* button = view().header()->tabButton(PickerTab::boards);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    settle();
    key(Qt::Key_Down);
    settle();
    EXPECT_TRUE(waitUntil([&] {
        const QList<BoardRowView*> rows = tab().boardRows();
        return std::any_of(rows.begin(), rows.end(), [](const BoardRowView* row) { return row->isHighlighted(); });
    }));
}
