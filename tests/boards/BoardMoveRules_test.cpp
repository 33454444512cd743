// The rules of dragging board items onto another board: which keys copy,
// which boards the rail offers, and what the user is told.
#include "boards/BoardMoveRules.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Checks the functions of BoardMoveRules on plain values, with no library, session or panel behind
// them. The helper makes a board with a fresh id, which is what railTargets goes by to leave out
// the open board. Each test hands values in and compares the answer, mostly the exact text shown
// to the user, so a changed wording fails here. The tests share no state and may run in any order.
Board board(const QString& name, int items = 0)
{
    Board b;
    b.id = QUuid::createUuid();
    b.name = name;
    for (int i = 0; i < items; ++i) {
        BoardItem item;
        item.content = item.label = QString::number(i);
        b.items.append(item);
    }
    return b;
}

TEST(BoardMoveRules, CtrlOrAltCopiesAndNothingElseDoes)
{
    // Ctrl held with Shift still copies, so a rule that compared the whole set of modifiers with
    // Ctrl or Alt would fail here.
    const struct {
        Qt::KeyboardModifiers modifiers;
        bool copies;
    } cases[] = {
        {Qt::NoModifier, false},
        {Qt::ControlModifier, true},
        {Qt::AltModifier, true},
        {Qt::ControlModifier | Qt::ShiftModifier, true},
        {Qt::ShiftModifier, false},
        {Qt::MetaModifier, false},
        {Qt::KeypadModifier, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BoardMoveRules::isCopyModifier(c.modifiers), c.copies) << c.modifiers.toInt();
}

TEST(BoardMoveRules, TheRailOffersTheOtherBoardsInTheLibrarysOrder)
{
    const QList<Board> boards = {board("Home"), board("Work"), board("Talk")};
    auto names = [](const QList<Board>& list) {
        QStringList out;
        for (const Board& b : list)
            out << b.name;
        return out;
    };
    // With Work open, its id drops out and the other two keep their places: Home, then Talk.
    EXPECT_EQ(names(BoardMoveRules::railTargets(boards, boards[1].id)), (QStringList{"Home", "Talk"}));
    // A board never saved is none of them: all are offered.
    EXPECT_EQ(names(BoardMoveRules::railTargets(boards, std::nullopt)), (QStringList{"Home", "Work", "Talk"}));
    // The only board is the open one, so nothing is left to offer.
    EXPECT_TRUE(BoardMoveRules::railTargets({boards[0]}, boards[0].id).isEmpty());

    // The library as a whole counts: one saved board offers no rail, even
    // while an unsaved board is open.
    EXPECT_FALSE(BoardMoveRules::offersRail(0));
    EXPECT_FALSE(BoardMoveRules::offersRail(1));
    // Two is the least that offers a rail: whichever board is open, the other is still a target.
    EXPECT_TRUE(BoardMoveRules::offersRail(2));
}

TEST(BoardMoveRules, NoticesCountTheItemsPlacedAndQuoteTheNameAsItStands)
{
    EXPECT_EQ(BoardMoveRules::doneNotice(true, 1, "Home"), QStringLiteral("Copied 1 item to \u201CHome\u201D"));
    EXPECT_EQ(BoardMoveRules::doneNotice(false, 1, "Work"), QStringLiteral("Moved 1 item to \u201CWork\u201D"));
    EXPECT_EQ(BoardMoveRules::doneNotice(true, 12, "Work"), QStringLiteral("Copied 12 items to \u201CWork\u201D"));
    // The name brings its own straight quotes and an emoji; both must come through unescaped and
    // uncut inside the curly quotes.
    EXPECT_EQ(BoardMoveRules::doneNotice(false, 2, "\"Q\" \U0001F680"),
              QStringLiteral("Moved 2 items to \u201C\"Q\" \U0001F680\u201D"));
    EXPECT_EQ(BoardMoveRules::nothingPlacedNotice(true, "Home"), QStringLiteral("Nothing was copied to \u201CHome\u201D"));
    EXPECT_EQ(BoardMoveRules::nothingPlacedNotice(false, "Home"), QStringLiteral("Nothing was moved to \u201CHome\u201D"));

    // Zero takes the plural; only one is singular.
    EXPECT_EQ(BoardMoveRules::itemCount(0), "0 items");
    EXPECT_EQ(BoardMoveRules::itemCount(1), "1 item");
    EXPECT_EQ(BoardMoveRules::bannerText(false), QStringLiteral("Move to\u2026"));
    EXPECT_EQ(BoardMoveRules::bannerText(true), QStringLiteral("Copy to\u2026"));
}

TEST(BoardMoveRules, TheQuestionNamesTheBoardAndTheOneItem)
{
    // A single item leaves out the count, three items give it.
    EXPECT_EQ(BoardMoveRules::choiceTitle(1, "Work"), QStringLiteral("Move to \u201CWork\u201D?"));
    EXPECT_EQ(BoardMoveRules::choiceTitle(3, "Work"), QStringLiteral("Move 3 items to \u201CWork\u201D?"));

    BoardItem labelled;
    labelled.id = QUuid::createUuid();
    labelled.label = "automatic";
    labelled.customLabel = "mine";
    BoardItem emptyCustom = labelled;
    emptyCustom.id = QUuid::createUuid();
    // An empty custom label counts as none, so the name falls back to "automatic" in the table
    // below.
    emptyCustom.customLabel = QString();
    BoardItem nameless;
    nameless.id = QUuid::createUuid();
    const QList<BoardItem> items = {labelled, emptyCustom, nameless};

    // A label is expected only for exactly one id that is found in the items. An empty string and
    // nullopt mean different things: the first is an item without a name, the second no single
    // item to name.
    const struct {
        QList<QUuid> ids;
        std::optional<QString> label;
    } cases[] = {
        {{labelled.id}, QString("mine")},
        {{emptyCustom.id}, QString("automatic")},
        {{nameless.id}, QString()},
        {{QUuid::createUuid()}, std::nullopt}, // no longer on the board
        {{labelled.id, nameless.id}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BoardMoveRules::firstItemLabel({c.ids, std::nullopt}, items), c.label) << c.ids.size();

    const Board work = board("Work");
    // Three ids give a count of 3 and no first label, although the first of them does have one.
    const BoardOverlayMoveChoiceContext context =
        BoardMoveRules::choiceContext({{{labelled.id, nameless.id, emptyCustom.id}, std::nullopt}, work}, items);
    EXPECT_EQ(context.itemCount, 3);
    EXPECT_EQ(context.targetBoard, work);
    EXPECT_FALSE(context.firstItemLabel);
}

} // namespace
