// "Show items" on a board row of the picker's Boards tab costs what the
// user sees: the lines in the tab's view (and a little around it) are made,
// however many items the board holds; scrolling brings each item into its
// place with its number and text, and a screen reader reads the lines in
// view in order.
#include "PickerViewFixture.h"
#include "WidgetsMade.h"
#include "boards/ui/BoardItemLines.h"
#include "boards/ui/BoardRowButton.h"
#include "boards/ui/BoardRowView.h"
#include "boards/ui/BoardsTabView.h"
#include "picker/PickerHeader.h"
#include "picker/PickerTabButton.h"
#include "ui/ElidedLabel.h"
#include "ui/LineClampedLabel.h"

#include <QAccessible>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Texts of one and of two lines, and now and then an image.
QList<BoardItem> manyItems(int count)
{
    QList<BoardItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        BoardItem item;
        if (i % 7 == 3) {
            item.type = BoardItemType::image;
            item.label = QStringLiteral("Picture %1").arg(i + 1);
            item.assetFilename = QStringLiteral("%1.png").arg(i);
            item.fileSize = 2000 + i;
        } else {
            item.content = i % 5 == 1 ? QStringLiteral("item %1\nwith a second line").arg(i + 1)
                                      : QStringLiteral("item %1").arg(i + 1);
            item.label = item.content;
        }
        items.append(item);
    }
    return items;
}

class BoardsTabShowItems : public ::testing::Test, protected PickerWithBoardsFixture {
protected:
    void openOnBoards()
    {
        open();
        PickerTabButton* button = view().header()->tabButton(PickerTab::boards);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        settle();
    }
    static void settle()
    {
        waitPastPostedEvents();
        QCoreApplication::processEvents();
    }
    BoardsTabView& tab() const { return *view().boardsTab(); }
    QScrollBar* bar() const { return tab().scrollArea()->verticalScrollBar(); }
    QWidget* viewport() const { return tab().scrollArea()->viewport(); }

    // Shows the items of the board's row, at the top of the tab.
    BoardItemLines* showItems(const Board& board)
    {
        BoardRowView* row = tab().boardRow(board.id);
        if (!row)
            return nullptr;
        row->expandButton()->click();
        settle();
        return row->itemList();
    }

    // The lines in the view: each stands for the item at its index, right
    // under the one before, and together they fill the part of the view
    // the list takes.
    void expectTheViewFilled(const BoardItemLines& lines, const QList<BoardItem>& items) const
    {
        const QRect list(lines.mapTo(viewport(), QPoint()), lines.size());
        const QRect shown = list.intersected(viewport()->rect());
        ASSERT_FALSE(shown.isEmpty());
        QList<BoardItemLine*> inView;
        for (BoardItemLine* line : lines.lines())
            if (QRect(line->mapTo(viewport(), QPoint()), line->size()).intersects(shown))
                inView.append(line);
        ASSERT_FALSE(inView.isEmpty());
        for (qsizetype k = 0; k < inView.size(); ++k) {
            BoardItemLine* line = inView.at(k);
            SCOPED_TRACE("item " + std::to_string(line->index() + 1));
            const BoardItem& item = items.at(line->index());
            EXPECT_TRUE(line->isVisible());
            const QList<ElidedLabel*> labels = line->findChildren<ElidedLabel*>();
            ASSERT_FALSE(labels.isEmpty());
            EXPECT_EQ(labels.first()->text(), QString::number(line->index() + 1));
            if (item.type == BoardItemType::text) {
                ASSERT_TRUE(line->findChild<LineClampedLabel*>());
                EXPECT_EQ(line->findChild<LineClampedLabel*>()->text(), item.content);
            } else {
                ASSERT_EQ(labels.size(), 3);
                EXPECT_EQ(labels.at(1)->text(), item.label);
            }
            if (k > 0) {
                const BoardItemLine* before = inView.at(k - 1);
                EXPECT_EQ(line->index(), before->index() + 1);
                EXPECT_EQ(line->y(), before->geometry().bottom() + 1 + 2) << "spaced as the rows are";
            }
        }
        const QRect top(inView.first()->mapTo(viewport(), QPoint()), inView.first()->size());
        const QRect bottom(inView.last()->mapTo(viewport(), QPoint()), inView.last()->size());
        // Up to the view's edges, or but for the spacing between two lines.
        EXPECT_LE(top.top(), std::max(shown.top() + 2, list.top() + 2));
        EXPECT_GE(bottom.bottom(), std::min(shown.bottom() - 2, list.bottom() - 8));
    }
};

TEST_F(BoardsTabShowItems, ShowingItemsMakesTheLinesInViewWhateverTheBoardHolds)
{
    std::optional<qsizetype> madeForSmallest;
    for (const int count : {1000, 10000, 100000}) {
        SCOPED_TRACE(std::to_string(count) + " items");
        const Board board = addBoard(QStringLiteral("Long"), manyItems(count));
        openOnBoards();
        const qsizetype before = QApplication::allWidgets().size();
        BoardItemLines* lines = showItems(board);
        ASSERT_TRUE(lines);
        const qsizetype made = QApplication::allWidgets().size() - before;
        if (!madeForSmallest)
            madeForSmallest = made;
        EXPECT_LE(made, *madeForSmallest + 10) << "widgets made for the items";
        EXPECT_LE(made, 500);
        EXPECT_EQ(lines->itemCount(), count);
        ASSERT_NO_FATAL_FAILURE(expectTheViewFilled(*lines, board.items));
        // What the tab's later layout passes meet.
        EXPECT_LE(tab().findChildren<QWidget*>().size(), 700);
        library->deleteBoard(board.id);
        picker.reset();
    }
}

// Down the list a page at a time, to its middle and to its end, and after
// a change of the tab's width: each item stands in its place, and a page
// scrolled makes about a page of lines.
TEST_F(BoardsTabShowItems, ScrollingThroughTheItemsShowsEachInItsPlace)
{
    const QList<BoardItem> items = manyItems(10000);
    const Board board = addBoard(QStringLiteral("Long"), items);
    addBoard(QStringLiteral("Other"));
    openOnBoards();
    BoardItemLines* lines = showItems(board);
    ASSERT_TRUE(lines);
    ASSERT_NO_FATAL_FAILURE(expectTheViewFilled(*lines, items));

    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        WidgetsMade made(lines);
        bar()->setValue(bar()->value() + bar()->pageStep());
        settle();
        ASSERT_NO_FATAL_FAILURE(expectTheViewFilled(*lines, items));
        EXPECT_LE(made.count, viewport()->height() / 10) << "lines made for one page";
    }
    bar()->setValue(bar()->maximum() / 2);
    settle();
    ASSERT_NO_FATAL_FAILURE(expectTheViewFilled(*lines, items));
    EXPECT_GT(lines->lines().first()->index(), 1000);

    picker->window()->resize(picker->window()->width() + 60, picker->window()->height());
    settle();
    ASSERT_NO_FATAL_FAILURE(expectTheViewFilled(*lines, items));

    // At the end: the last item, and under it the other board's row.
    bar()->setValue(bar()->maximum());
    settle();
    bar()->setValue(bar()->maximum());
    settle();
    ASSERT_NO_FATAL_FAILURE(expectTheViewFilled(*lines, items));
    EXPECT_EQ(lines->lines().last()->index(), items.size() - 1);
    const QRect last(lines->lines().last()->mapTo(viewport(), QPoint()), lines->lines().last()->size());
    EXPECT_TRUE(viewport()->rect().contains(last));
    EXPECT_LE(lines->lines().size(), 200);
}

// A screen reader finds the shown items as a list of the lines there are,
// top to bottom, each read as its number and text; lines made above those
// there were (scrolling back up) take their places in that order.
TEST_F(BoardsTabShowItems, AScreenReaderReadsTheLinesInViewInOrder)
{
    const QList<BoardItem> items = manyItems(3000);
    const Board board = addBoard(QStringLiteral("Long"), items);
    openOnBoards();
    BoardItemLines* lines = showItems(board);
    ASSERT_TRUE(lines);
    bar()->setValue(bar()->maximum() / 2);
    settle();
    bar()->setValue(bar()->value() - 3 * bar()->pageStep());
    settle();

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(lines);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    const QList<BoardItemLine*> there = lines->lines();
    ASSERT_EQ(list->childCount(), there.size());
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* child = list->child(i);
        ASSERT_TRUE(child);
        EXPECT_EQ(child->object(), there.at(i)) << "in the order they show";
        EXPECT_EQ(child->role(), QAccessible::ListItem);
        const BoardItem& item = items.at(there.at(i)->index());
        const QString words = item.type == BoardItemType::text ? item.content.section(QLatin1Char('\n'), 0, 0) : item.label;
        EXPECT_EQ(child->text(QAccessible::Name), QStringLiteral("%1. %2").arg(there.at(i)->index() + 1).arg(words));
    }
}

} // namespace
