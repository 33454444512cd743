// Saving an edited text item: kept together it stays the same item (id and
// user label), split it becomes new items in its place; blank texts and
// items that are gone change nothing.
#include "BoardFixture.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

using Outcome = BoardSession::EditOutcome;

// Gives each test a board of three items and edits the middle one. The neighbours show whether the
// result lands in the right place, and the user label on the middle item shows whether that item
// survived or was replaced.
class BoardItemEdit : public BoardFixture {
protected:
    void SetUp() override
    {
        session->addItems({"before", "the item", "after"});
        session->setCustomLabel(session->items()[1].id, QStringLiteral("mine"));
        // Cleared last, after the calls that build the board, so that a flag found set later comes
        // from the edit under test.
        session->setHasUnsavedChanges(false);
        ids = {session->items()[0].id, session->items()[1].id, session->items()[2].id};
    }
    // The texts in board order, so one list comparison checks number, order and content together.
    QStringList contents() const
    {
        QStringList out;
        for (const BoardItem& item : session->items())
            out << item.content;
        return out;
    }

    // Ids in the order `SetUp` added the items; `ids[1]` is the one that gets edited. They don't
    // follow later changes: after a move, `ids[1]` may stand at another index, and after
    // `setItems` they no longer describe the board.
    QList<QUuid> ids;
};

TEST_F(BoardItemEdit, TheTextBecomesOneOrSeveralItemsInTheItemsPlace)
{
    // Longer than the 40 characters an automatic label keeps, so the expected label is 40 of these
    // 50 letters.
    const QString longLine = QString(50, QLatin1Char('w'));
    const struct {
        const char* name;
        PasteSplitMode mode;
        QString text;
        // Follows the number of pieces and not the mode alone: one paragraph or one line left
        // after splitting still counts as `updated`.
        Outcome outcome;
        QStringList middle;  // what stands where the item stood
        // Needs one entry for each entry of `middle`, as the loop below reads both with the same
        // index.
        QStringList labels;  // their automatic labels
        // Positions in the log count from 1, so the item at index 1 is logged as 2; `into` is the
        // number of pieces.
        QString log;
    } cases[] = {
        {"kept together, trimmed", PasteSplitMode::single, "  hello world \t\n\n", Outcome::updated,
         {"hello world"}, {"hello world"}, "BOARD_EDIT_ITEM | index=2"},
        {"kept together with its blank lines", PasteSplitMode::single, "\n  \nfirst\n\nsecond\n", Outcome::updated,
         {"first\n\nsecond"}, {"first"}, "BOARD_EDIT_ITEM | index=2"},
        {"a long first line cut for the label", PasteSplitMode::single, longLine + "\nmore", Outcome::updated,
         {longLine + "\nmore"}, {QString(40, QLatin1Char('w'))}, "BOARD_EDIT_ITEM | index=2"},
        {"paragraphs by blank lines", PasteSplitMode::paragraphs, "first\n  same item\n\n \t\nsecond\n",
         Outcome::split, {"first\n  same item", "second"}, {"first", "second"}, "BOARD_REPLACE_SPLIT | at=2 into=2"},
        {"paragraphs started by ## headers", PasteSplitMode::paragraphs, "## One\nbody one\n## Two\nbody two",
         Outcome::split, {"## One\nbody one", "## Two\nbody two"}, {"## One", "## Two"},
         "BOARD_REPLACE_SPLIT | at=2 into=2"},
        {"a ## line inside a line is no header", PasteSplitMode::paragraphs, "a ## b\nc\n\n##d\ne", Outcome::split,
         {"a ## b\nc", "##d\ne"}, {"a ## b", "##d"}, "BOARD_REPLACE_SPLIT | at=2 into=2"},
        {"lines, trimmed, blank ones dropped", PasteSplitMode::lines, " x \n\n\ty\t\nz", Outcome::split,
         {"x", "y", "z"}, {"x", "y", "z"}, "BOARD_REPLACE_SPLIT | at=2 into=3"},
        {"one paragraph stays the item", PasteSplitMode::paragraphs, "\njust one\nblock\n", Outcome::updated,
         {"just one\nblock"}, {"just one"}, "BOARD_EDIT_ITEM | index=2"},
        {"one line stays the item", PasteSplitMode::lines, "  only  ", Outcome::updated, {"only"}, {"only"},
         "BOARD_EDIT_ITEM | index=2"},
        {"the undeclared mode keeps together", PasteSplitMode::labels, "## A\nx\n## B\ny", Outcome::updated,
         {"## A\nx\n## B\ny"}, {"## A"}, "BOARD_EDIT_ITEM | index=2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one session, so each must first drop what the case before it left. The
        // items added next are new ones, which is why this test compares with `old` and not with
        // `ids`.
        session->setItems({});
        session->addItems({"before", "the item", "after"});
        session->setCustomLabel(session->items()[1].id, QStringLiteral("mine"));
        session->setHasUnsavedChanges(false);
        // A copy taken before the edit, because the ids to compare with must outlive the change to
        // the session's own list.
        const QList<BoardItem> old = session->items();
        // Several cases expect the same log line, so finding it would prove nothing; the count
        // before the edit lets the check below ask for exactly one more.
        const qsizetype logged = log().count(c.log);

        EXPECT_EQ(session->editItem(old[1].id, c.text, c.mode), c.outcome);

        // For the "lines" case this is before, x, y, z, after: the pieces fill the gap in their
        // own order.
        EXPECT_EQ(contents(), QStringList{"before"} + c.middle + QStringList{"after"});
        const QList<BoardItem>& items = session->items();
        EXPECT_EQ(items.first().id, old[0].id);
        EXPECT_EQ(items.last().id, old[2].id);
        // The first neighbour holds index 0, so piece `i` stands at `1 + i`.
        for (int i = 0; i < c.middle.size(); ++i) {
            const BoardItem& item = items.at(1 + i);
            EXPECT_EQ(item.type, BoardItemType::text);
            EXPECT_EQ(item.label, c.labels.at(i));
            if (c.outcome == Outcome::updated) {
                // The same item: its id and the user's label stay.
                EXPECT_EQ(item.id, old[1].id);
                EXPECT_EQ(item.customLabel, QString("mine"));
            } else {
                // Not even the first piece inherits the old id, and the user's label is not handed
                // on to any piece.
                EXPECT_NE(item.id, old[1].id);
                EXPECT_FALSE(item.customLabel);
            }
        }
        EXPECT_TRUE(session->hasUnsavedChanges());
        EXPECT_EQ(log().count(c.log), logged + 1) << log().toStdString();
    }
}

// Both refusals are tried in each of the three modes, because the blank check must hold however
// the text would be split.
TEST_F(BoardItemEdit, ABlankTextOrAnItemThatIsGoneChangesNothing)
{
    const QList<BoardItem> before = session->items();
    for (const PasteSplitMode mode : {PasteSplitMode::single, PasteSplitMode::paragraphs, PasteSplitMode::lines}) {
        EXPECT_EQ(session->editItem(ids[1], QStringLiteral(" \n\t\n "), mode), Outcome::blank);
        // The text is not blank here, so only the unknown id can decide the outcome.
        EXPECT_EQ(session->editItem(QUuid::createUuid(), QStringLiteral("text"), mode), Outcome::itemGone);
    }
    // Item equality takes in ids and labels as well as texts, so an item silently replaced by an
    // equal-looking one would show.
    EXPECT_EQ(session->items(), before);
    EXPECT_FALSE(session->hasUnsavedChanges());
    EXPECT_FALSE(log().contains("BOARD_EDIT_ITEM"));
}

TEST_F(BoardItemEdit, TheEditFollowsTheItemWhereverItNowStands)
{
    // The board changed while the dialog was open: the item moved first.
    session->move(1, 0);
    // After the move the order is "the item", "before", "after". The edit that follows names the
    // item by id, so an index remembered from before the move would hit the wrong one.
    EXPECT_EQ(session->indexOf(ids[1]), 0);
    EXPECT_EQ(session->editItem(ids[1], QStringLiteral("a\nb"), PasteSplitMode::lines), Outcome::split);
    EXPECT_EQ(contents(), (QStringList{"a", "b", "before", "after"}));
    // Index 0 is logged as 1.
    EXPECT_TRUE(log().contains("BOARD_REPLACE_SPLIT | at=1 into=2"));
    EXPECT_FALSE(session->indexOf(ids[1]));
}

} // namespace
