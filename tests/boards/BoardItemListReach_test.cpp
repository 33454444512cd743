// The board panel's list makes rows only for the items in and near view:
// a board of thousands of items opens with a screenful of rows, scrolling
// makes and lets go of rows as they come and leave, and rows keep what the
// user did to them.
#include "PanelViewFixture.h"
#include "boards/panel/BoardItemRow.h"

#include <QAccessible>
#include <QLineEdit>
#include <QScrollBar>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Far more than a 600-pixel panel shows: a screenful of rows and the reach
// kept above and below it.
constexpr int mostRows = 120;

class ListReach : public PanelViewFixture {
protected:
    void loadBoard(int count)
    {
        QList<BoardItem> items;
        items.reserve(count);
        for (int i = 0; i < count; ++i)
            items << textItem(QStringLiteral("item %1").arg(i));
        session->loadFromBoard(addBoard("Large", items));
        session->start();
        showPanel();
    }

    BoardItemListView* list() const { return view->itemList(); }
    qsizetype rowWidgets() const { return list()->findChildren<BoardItemRow*>().size(); }

    // The rows there are stand for consecutive items, in board order.
    void expectConsecutiveRows() const
    {
        const QList<BoardItemRow*> rows = list()->rows();
        ASSERT_FALSE(rows.isEmpty());
        for (qsizetype k = 1; k < rows.size(); ++k) {
            EXPECT_EQ(rows.at(k)->index(), rows.at(k - 1)->index() + 1);
            EXPECT_GT(rows.at(k)->y(), rows.at(k - 1)->y());
        }
    }

    // A row of the list lies within the view.
    bool someRowInView() const
    {
        for (BoardItemRow* row : list()->rows()) {
            const QRect inViewport(row->mapTo(list()->viewport(), QPoint()), row->size());
            if (list()->viewport()->rect().intersects(inViewport))
                return true;
        }
        return false;
    }

    void scrollTo(int value)
    {
        list()->verticalScrollBar()->setValue(value);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(ListReach, ABoardOfTenThousandItemsOpensWithAScreenfulOfRows)
{
    loadBoard(10000);
    EXPECT_EQ(list()->shownItemCount(), 10000);
    EXPECT_GT(list()->rows().size(), 5);
    EXPECT_LE(rowWidgets(), mostRows);
    EXPECT_EQ(list()->rows().first()->index(), 0);
    expectConsecutiveRows();
    // The list is as long as all its items, so the scroll bar reaches them.
    EXPECT_GT(list()->verticalScrollBar()->maximum(), 10000 * 30);
}

TEST_F(ListReach, ScrollingMakesTheRowsThereAndLetsGoOfTheOthers)
{
    loadBoard(10000);
    for (const int step : {1, 2, 3}) {
        const int middle = list()->verticalScrollBar()->maximum() * step / 4;
        scrollTo(middle);
        EXPECT_LE(rowWidgets(), mostRows) << step;
        EXPECT_TRUE(someRowInView()) << step;
        EXPECT_FALSE(list()->rowFor(session->items().first().id)) << step;
        expectConsecutiveRows();
    }
    scrollTo(list()->verticalScrollBar()->maximum());
    EXPECT_TRUE(list()->rowFor(session->items().last().id));
    EXPECT_LE(rowWidgets(), mostRows);
    scrollTo(0);
    EXPECT_EQ(list()->rows().first()->index(), 0);
    EXPECT_LE(rowWidgets(), mostRows);
}

TEST_F(ListReach, ASearchAndAFocusRequestFarDownFindTheirRows)
{
    loadBoard(10000);
    QTest::keyClicks(list()->searchField(), "item 99");
    // "item 99", "item 990".."item 999", "item 9900".."item 9999".
    EXPECT_EQ(list()->shownItemCount(), 111);
    EXPECT_LE(rowWidgets(), mostRows);
    for (BoardItemRow* row : list()->rows())
        EXPECT_TRUE(row->item().content.startsWith("item 99"));
    QTest::keyClick(list()->searchField(), Qt::Key_Escape);
    EXPECT_EQ(list()->shownItemCount(), 10000);

    const QUuid far = session->items().at(9000).id;
    session->requestFocusItem(far);
    QTRY_COMPARE_WITH_TIMEOUT(session->lastPastedIndex(), std::optional<int>(9000), 30000);
    BoardItemRow* row = list()->rowFor(far);
    ASSERT_TRUE(row);
    const QRect inViewport(row->mapTo(list()->viewport(), QPoint()), row->size());
    EXPECT_TRUE(list()->viewport()->rect().contains(inViewport));
    EXPECT_LE(rowWidgets(), mostRows);
}

TEST_F(ListReach, ARowKeepsItsExpansionAndSelectionWhileAwayFromView)
{
    QList<BoardItem> items;
    for (int i = 0; i < 400; ++i)
        items << textItem(i == 0 ? QStringLiteral("first line\nsecond line") : QStringLiteral("item %1").arg(i));
    session->loadFromBoard(addBoard("Long", items));
    session->start();
    showPanel();
    const QUuid firstId = session->items().first().id;
    list()->rowFor(firstId)->setExpanded(true);
    QTest::mouseClick(list()->rowFor(firstId), Qt::LeftButton, Qt::ControlModifier, QPoint(4, 10));
    ASSERT_TRUE(list()->rowFor(firstId)->isSelected());

    scrollTo(list()->verticalScrollBar()->maximum());
    ASSERT_FALSE(list()->rowFor(firstId));
    scrollTo(0);
    BoardItemRow* back = list()->rowFor(firstId);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isExpanded());
    EXPECT_TRUE(back->isSelected());
    EXPECT_EQ(back->previewText(), "first line\nsecond line");
    EXPECT_EQ(back->flashOpacity(), 0) << "coming back into view is no paste";
}

} // namespace

namespace {

// Rows made beyond the view are there for the scroll, not on the screen: a
// screen reader is told so, while rows in view show. They are made once
// the list's first frame is up, so that the first frame waits for no more
// rows than it shows.
TEST_F(ListReach, RowsMadeBeyondTheViewAreNotReportedShowing)
{
    loadBoard(mostRows);
    ASSERT_TRUE(waitUntil([&] { return someRowInView(); }, 60000));
    const auto beyondView = [&] {
        const QList<BoardItemRow*> rows = list()->rows();
        return !rows.isEmpty() && rows.last()->mapTo(list()->viewport(), QPoint()).y() > list()->viewport()->height();
    };
    ASSERT_TRUE(waitUntil(beyondView, 60000)) << "the list makes rows beyond its view";
    QStringList inView, away;
    for (BoardItemRow* row : list()->rows()) {
        const QRect inViewport(row->mapTo(list()->viewport(), QPoint()), row->size());
        const bool shown = list()->viewport()->rect().intersects(inViewport);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(row);
        ASSERT_TRUE(iface);
        EXPECT_EQ(iface->state().offscreen, !shown) << row->item().content.toStdString();
        (shown ? inView : away) << row->item().content;
    }
    EXPECT_FALSE(inView.isEmpty());
    EXPECT_FALSE(away.isEmpty()) << "the list makes rows beyond its view";
}

} // namespace
