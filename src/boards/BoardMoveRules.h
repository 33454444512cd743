#pragma once

#include "boards/Board.h"
#include "boards/BoardRowDrag.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <Qt>
#include <optional>

namespace quorvane {

// A drop on a board card that waits for the user's Move, Copy or Cancel.
struct PendingDropChoice {
    BoardMultiItemDrag drag;
    Board targetBoard;
    friend bool operator==(const PendingDropChoice&, const PendingDropChoice&) = default;
};

// What the move-or-copy question shows: where the items go, how many they
// are, and the name of the item when it is only one.
struct BoardOverlayMoveChoiceContext {
    Board targetBoard;
    int itemCount = 0;
    std::optional<QString> firstItemLabel;
    friend bool operator==(const BoardOverlayMoveChoiceContext&, const BoardOverlayMoveChoiceContext&) = default;
};

// The rules of moving and copying board items onto other saved boards by
// dragging them onto the rail of board cards, and the texts that go with
// them.
namespace BoardMoveRules {

// Ctrl (as file managers copy) or Alt held while dropping copies at once.
bool isCopyModifier(Qt::KeyboardModifiers modifiers);

// The rail shows only while the library holds two boards or more (the open
// one counted).
bool offersRail(int storedBoardCount);

// The boards the rail offers: the library's, in its order, less the open one.
QList<Board> railTargets(const QList<Board>& boards, const std::optional<QUuid>& loadedBoardId);

// "1 item", "3 items": how every board card counts its items.
QString itemCount(int count);

// The rail's banner and hint.
QString bannerText(bool copyHeld); // "Move to…" / "Copy to…"
QString copyHint();                // "Hold Ctrl or Alt to copy"
QString emptyRailText();           // "Save another board first"

// The notice after a move or copy that placed `placed` items:
// "Copied 1 item to “Home”".
QString doneNotice(bool asCopy, int placed, const QString& boardName);
// The notice when nothing could be placed.
QString nothingPlacedNotice(bool asCopy, const QString& boardName);

// The question's title: "Move to “Work”?" or "Move 3 items to “Work”?".
QString choiceTitle(int itemCount, const QString& boardName);

// The name of the one dragged item as the open board shows it (its own
// label when it has one); none for several items or an item no longer there.
std::optional<QString> firstItemLabel(const BoardMultiItemDrag& drag, const QList<BoardItem>& boardItems);

BoardOverlayMoveChoiceContext choiceContext(const PendingDropChoice& choice, const QList<BoardItem>& boardItems);

} // namespace BoardMoveRules

} // namespace quorvane
