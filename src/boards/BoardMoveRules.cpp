/*
 * Decides what a drag of board items onto other boards may offer and words the texts around it.
 * The functions keep no state and work only on their arguments; choiceContext() turns a waiting
 * drop into what the question shows, with firstItemLabel() supplying the name of a single item.
 */
#include "boards/BoardMoveRules.h"

namespace quorvane::BoardMoveRules {

namespace {

QString quoted(const QString& name) { return QStringLiteral("\u201C") + name + QStringLiteral("\u201D"); }

} // namespace

bool isCopyModifier(Qt::KeyboardModifiers modifiers)
{
    return modifiers.testAnyFlags(Qt::ControlModifier | Qt::AltModifier);
}

bool offersRail(int storedBoardCount) { return storedBoardCount >= 2; }

QList<Board> railTargets(const QList<Board>& boards, const std::optional<QUuid>& loadedBoardId)
{
    QList<Board> targets;
    // With no board loaded, the whole library is offered.
    for (const Board& board : boards)
        if (!loadedBoardId || board.id != *loadedBoardId)
            targets.append(board);
    return targets;
}

QString itemCount(int count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

QString bannerText(bool copyHeld)
{
    return copyHeld ? QStringLiteral("Copy to\u2026") : QStringLiteral("Move to\u2026");
}

QString copyHint() { return QStringLiteral("Hold Ctrl or Alt to copy"); }

QString emptyRailText() { return QStringLiteral("Save another board first"); }

QString doneNotice(bool asCopy, int placed, const QString& boardName)
{
    return (asCopy ? QStringLiteral("Copied ") : QStringLiteral("Moved ")) + itemCount(placed) + QStringLiteral(" to ")
         + quoted(boardName);
}

QString nothingPlacedNotice(bool asCopy, const QString& boardName)
{
    return (asCopy ? QStringLiteral("Nothing was copied to ") : QStringLiteral("Nothing was moved to "))
         + quoted(boardName);
}

QString choiceTitle(int itemCount, const QString& boardName)
{
    if (itemCount == 1)
        return QStringLiteral("Move to ") + quoted(boardName) + QStringLiteral("?");
    // The number goes in before the name is joined on, so a board name that contains %1 is left as
    // it is.
    return QStringLiteral("Move %1 items to ").arg(itemCount) + quoted(boardName) + QStringLiteral("?");
}

std::optional<QString> firstItemLabel(const BoardMultiItemDrag& drag, const QList<BoardItem>& boardItems)
{
    if (drag.itemIDs.size() != 1)
        return std::nullopt;
    for (const BoardItem& item : boardItems) {
        if (item.id != drag.itemIDs.first())
            continue;
        // A custom label that is set but empty counts as none, and the item's plain label is used.
        if (item.customLabel && !item.customLabel->isEmpty())
            return *item.customLabel;
        return item.label;
    }
    // The dragged id is not in the list, for instance because the item was removed meanwhile.
    return std::nullopt;
}

BoardOverlayMoveChoiceContext choiceContext(const PendingDropChoice& choice, const QList<BoardItem>& boardItems)
{
    return {choice.targetBoard, int(choice.drag.itemIDs.size()), firstItemLabel(choice.drag, boardItems)};
}

} // namespace quorvane::BoardMoveRules
