#pragma once

#include "boards/BoardItem.h"

#include <QList>
#include <QMimeData>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace quorvane {

// The items a row drag carries towards another board: every selected item
// when the dragged row is one of two or more selected, else the row's own.
// Kept in memory only, from the start of the drag until a board card takes
// it or the panel clears it.
struct BoardMultiItemDrag {
    QList<QUuid> itemIDs;
    std::optional<QUuid> sourceBoardId; // none while the board was never saved
    friend bool operator==(const BoardMultiItemDrag&, const BoardMultiItemDrag&) = default;
};

// What a board panel row hands to a drag.
//
// Within the panel the row's position travels under a private type that
// only our own widgets accept, so the list reorders; other programs are
// offered the item alone: a text item's content as text/plain, an asset
// item's file as text/uri-list (its label as text when it has no safe
// file). The private type is not announced to other programs at all.
class BoardRowMimeData : public QMimeData {
    Q_OBJECT
public:
    static QString reorderType() { return QStringLiteral("application/x-quorvane-board-row"); }

    explicit BoardRowMimeData(std::optional<int> sourceIndex);
    std::optional<int> sourceIndex() const { return m_sourceIndex; }

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::optional<int> m_sourceIndex;
};

namespace BoardRowDrag {

// The reorder payload: {"sourceIndex":N}, compact.
QByteArray encodeReorder(int sourceIndex);
// The index in a payload; none for anything malformed or negative.
std::optional<int> decodeReorder(const QByteArray& data);

// The data of a row drag: the reorder payload (none for a drag that only
// goes to other programs) and what other programs receive. `assetPath` is
// the item's file as the open board gives it, none when it has no safe one.
std::unique_ptr<BoardRowMimeData> mimeData(const BoardItem& item, std::optional<int> sourceIndex,
                                           const std::optional<QString>& assetPath);
// The reorder payload of a drop: only when it comes from one of our own
// widgets (`fromOwnWidget`) and carries a well-formed index.
std::optional<int> reorderSource(const QMimeData* data, bool fromOwnWidget);

// The record of a drag starting on `item`.
BoardMultiItemDrag multiItemDrag(const BoardItem& item, const QList<BoardItem>& boardItems,
                                 const QSet<QUuid>& selected, const std::optional<QUuid>& loadedBoardId);

// The record of the drag in progress, for the board cards; main thread.
std::optional<BoardMultiItemDrag>& pending();

} // namespace BoardRowDrag

} // namespace quorvane
