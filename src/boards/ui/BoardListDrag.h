#pragma once

#include "boards/Board.h"

#include <QString>
#include <QUuid>
#include <optional>

class QMimeData;

namespace quorvane {

// Reordering boards by dragging one row onto another. A drag carries the
// board's name as plain text, for whatever it is dropped on, and the
// board's id in a type of our own. The list remembers which board it is
// dragging until the drag ends, wherever it ends.
//
// A drop reorders only when it carries our type, came from our own list,
// and names the board the list is dragging: text dragged in from another
// program, or a drag left over from earlier, never moves a board.
class BoardListDrag {
public:
    static QString mimeType() { return QStringLiteral("application/x-quorvane-board-id"); }
    static QMimeData* makeMimeData(const Board& board);
    // The board id of our own type, if the data carries one that reads.
    static std::optional<QUuid> payloadId(const QMimeData* data);

    // The drag began / ended (its exec returned).
    void begin(const QUuid& boardId) { m_pending = boardId; }
    void end() { m_pending.reset(); }
    std::optional<QUuid> pending() const { return m_pending; }

    // May a drag with this data hover over a row of the list at all?
    bool accepts(const QMimeData* data, bool fromOwnList) const;

    struct Drop {
        bool reorder = false;
        QUuid source; // when reorder
    };
    // A drop on the row of `target`. Logs it; a drop that carries our
    // board takes the pending id, whether it then reorders or not.
    Drop drop(const QMimeData* data, bool fromOwnList, const QUuid& target);

private:
    std::optional<QUuid> m_pending;
};

} // namespace quorvane
