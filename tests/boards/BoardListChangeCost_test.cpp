// A change to a long board costs the rows of the items it changed: the
// panel's list keeps every other row (moving it, and its key, to the
// item's new place), however many items the board holds. A long list of
// texts comes in steps, with its progress shown, while the board keys
// keep pasting.
#include "PanelViewFixture.h"
#include "WaitUntilStill.h"
#include "WidgetsMade.h"
#include "boards/panel/BoardAddProgress.h"
#include "boards/panel/BoardItemRow.h"
#include "boards/panel/BoardKeyBadge.h"
#include "boards/BoardRowText.h"

#include <QChildEvent>
#include <QProgressBar>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Drives a panel over boards of a few up to 100000 items and checks what the list does with its
// rows when the session's items change. Each test loads a board and waits for the list to settle,
// then changes the session and lets the event loop run, since rows and bulk adds follow after the
// call. The row check then holds each row against the session's item at that index, so a row kept
// but left with an old item or key fails.
class BoardListChangeCost : public PanelViewFixture {
protected:
    void loadBoard(int count)
    {
        QList<BoardItem> items;
        items.reserve(count);
        for (int i = 0; i < count; ++i)
            items << textItem(QStringLiteral("item %1").arg(i));
        session->loadFromBoard(addBoard("Long", items));
        session->start();
        showPanel();
        ASSERT_TRUE(waitUntil([&] { return !list()->rows().isEmpty(); }));
        // Past the first frame, once the list has reached out beyond the view.
        panel->grab();
        ASSERT_TRUE(waitUntilStill(panel.get()));
    }
    BoardItemListView* list() const { return view->itemList(); }
    // Needs at least one row, as the box is found through the first row's parent; loadBoard waits
    // for that.
    QWidget* rowsBox() const { return list()->rows().first()->parentWidget(); }

    // Every row stands for the item at its index, with that place's key.
    void expectRowsMatchTheBoard() const
    {
        for (BoardItemRow* row : list()->rows()) {
            // Stops here when a row outlives its item, before the index is used to read past the
            // end of the items.
            ASSERT_LT(row->index(), session->items().size());
            EXPECT_EQ(row->item(), session->items().at(row->index()));
            // Places without a key give nullopt, and their rows must carry no badge at all, not a
            // blank one.
            const std::optional<QChar> key = BoardRowText::hotkeyKey(row->index());
            const QList<BoardKeyBadge*> badges = row->findChildren<BoardKeyBadge*>();
            ASSERT_EQ(badges.size(), key ? 1 : 0) << row->index();
            if (key)
                EXPECT_EQ(badges.first()->key(), *key);
        }
    }
};

// The four changes run in turn on the same board, each starting from what the last one left: 100
// items become 101, 100, 99 and stay 99 after the edit.
TEST_F(BoardListChangeCost, OneChangeToALongBoardMakesAtMostOneRow)
{
    enum class Change { addAtEnd, removeFirst, removeInView, editInView };
    const std::pair<Change, const char*> changes[] = {{Change::addAtEnd, "add at the end"},
                                                      {Change::removeFirst, "remove the first"},
                                                      {Change::removeInView, "remove one in view"},
                                                      {Change::editInView, "edit one in view"}};
    for (const int count : {100, 3000, 100000}) {
        loadBoard(count);
        for (const auto& [change, name] : changes) {
            SCOPED_TRACE(std::to_string(count) + " items, " + name);
            ASSERT_NO_FATAL_FAILURE(expectRowsMatchTheBoard());
            const qsizetype rowsBefore = list()->rows().size();
            // Made afresh for each change once the board is loaded, so that rows from loading are
            // not counted against the change.
            WidgetsMade made(rowsBox());
            switch (change) {
            case Change::addAtEnd:
                session->addItems({QStringLiteral("one more")});
                break;
            case Change::removeFirst:
                session->remove(0);
                break;
            case Change::removeInView:
                session->remove(3);
                break;
            case Change::editInView:
                session->update(2, QStringLiteral("edited"));
                break;
            }
            ASSERT_TRUE(waitPastPostedEvents());
            EXPECT_LE(made.count, 1) << "rows made again";
            // A low count of rows made is not enough, as a list that dropped its rows would pass
            // too: with 30 rows before, 29 to 31 may remain.
            EXPECT_NEAR(double(list()->rows().size()), double(rowsBefore), 1.0);
            expectRowsMatchTheBoard();
        }
    }
}

TEST_F(BoardListChangeCost, ALongListComesInStepsWithProgressWhileTheKeysPaste)
{
    loadBoard(3);
    // Seventeen lines past five whole steps, so with a step larger than 17 the last one is a
    // partial step.
    const int count = 5 * BoardSession::bulkAddStep + 17;
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    QList<std::pair<qsizetype, qsizetype>> progress;
    QObject::connect(session.get(), &BoardSession::bulkAddProgress,
            [&](qsizetype done, qsizetype total) { progress.append({done, total}); });

    session->addItems(lines);
    EXPECT_TRUE(session->isAddingItems());
    EXPECT_EQ(session->items().size(), 3) << "nothing is added within the call";
    // Once the first step is in: a key pastes the right item, the line
    // under the list shows how far it is.
    ASSERT_TRUE(waitUntil([&] { return session->items().size() > 3; }));
    EXPECT_TRUE(session->isAddingItems());
    const std::optional<BoardSession::HotkeyPaste> first = session->takeForHotkey(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->item.content, QStringLiteral("item 0"));
    const std::optional<BoardSession::HotkeyPaste> fifth = session->takeForHotkey(4);
    ASSERT_TRUE(fifth);
    EXPECT_EQ(fifth->item.content, QStringLiteral("line 1"));
    // No events run between the take and this check, so no further step can change the size in
    // between.
    EXPECT_EQ(fifth->count, session->items().size());
    EXPECT_TRUE(view->addProgress()->isVisible());
    EXPECT_TRUE(view->addProgress()->text().startsWith(QStringLiteral("Adding items")));

    ASSERT_TRUE(waitUntil([&] { return !session->isAddingItems(); }));
    EXPECT_FALSE(view->addProgress()->isVisible());
    ASSERT_EQ(session->items().size(), 3 + count);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(session->items().at(3 + i).content, lines.at(i)) << "every line once, in order";
    // At least the start, one step on the way and the end.
    ASSERT_GE(progress.size(), 3);
    EXPECT_EQ(progress.first(), std::make_pair(qsizetype(0), qsizetype(count)));
    EXPECT_EQ(progress.last(), std::make_pair(qsizetype(count), qsizetype(count)));
    // Strictly rising, so no count is reported twice.
    for (qsizetype k = 1; k < progress.size(); ++k)
        EXPECT_GT(progress.at(k).first, progress.at(k - 1).first);
    EXPECT_TRUE(session->hasUnsavedChanges());
    EXPECT_EQ(log().count("BOARD_ADD_BULK |"), 1) << "told once, at the end";
    expectRowsMatchTheBoard();
}

// The board is replaced after some lines are in, while three steps' worth gives the add more to do
// after its first.
TEST_F(BoardListChangeCost, ALongAddStopsWhenAnotherBoardIsOpened)
{
    loadBoard(3);
    QStringList lines;
    for (int i = 0; i < 3 * BoardSession::bulkAddStep; ++i)
        lines << QStringLiteral("line %1").arg(i);
    session->addItems(lines);
    ASSERT_TRUE(waitUntil([&] { return session->items().size() > 3; }));
    session->loadFromBoard(addBoard("Other", {textItem(QStringLiteral("other"))}));
    ASSERT_TRUE(waitUntil([&] { return !session->isAddingItems(); }));
    // The other board's single item is all that may be left; one late step would make it more.
    ASSERT_EQ(session->items().size(), 1) << "the rest does not land on the other board";
    EXPECT_EQ(session->items().first().content, QStringLiteral("other"));
    EXPECT_FALSE(view->addProgress()->isVisible());
}

} // namespace
