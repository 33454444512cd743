// "Bring this item into view": a request made through the session reaches
// the panel's list whether the panel exists already or is built later, and
// the list scrolls to the item and lights it up once.
#include "PanelViewFixture.h"
#include "boards/panel/BoardItemRow.h"

#include <QScrollBar>

using namespace quorvane;
using namespace quorvane::test;

namespace {

class FocusRequest : public PanelViewFixture {
protected:
    void loadLongBoard()
    {
        QList<BoardItem> items;
        for (int i = 0; i < 40; ++i)
            items << textItem(QStringLiteral("item %1").arg(i + 1));
        session->loadFromBoard(addBoard("Long", items));
        session->start();
    }

    void expectShownAndFlashed(int index)
    {
        QTRY_COMPARE_WITH_TIMEOUT(session->lastPastedIndex(), std::optional<int>(index), 30000);
        BoardItemListView* list = view->itemList();
        QWidget* row = list->rowFor(session->items().at(index).id);
        ASSERT_TRUE(row);
        const QRect inViewport(row->mapTo(list->viewport(), QPoint()), row->size());
        EXPECT_TRUE(list->viewport()->rect().contains(inViewport)) << "the row was scrolled into view";
        EXPECT_GT(list->verticalScrollBar()->value(), 0);
        EXPECT_FALSE(session->takePendingFocusItem()) << "taken once";
    }
};

TEST_F(FocusRequest, ARequestToAShownPanelScrollsToTheItemAndFlashesIt)
{
    loadLongBoard();
    showPanel();
    ASSERT_EQ(view->itemList()->verticalScrollBar()->value(), 0);
    session->requestFocusItem(session->items().at(35).id);
    expectShownAndFlashed(35);
}

TEST_F(FocusRequest, ARequestMadeBeforeThePanelWaitsForIt)
{
    loadLongBoard();
    session->requestFocusItem(session->items().at(30).id);
    showPanel();
    expectShownAndFlashed(30);
}

} // namespace
