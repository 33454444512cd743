/*
 * Packs a board into drag data and decides whether a drop may reorder the list. begin() sets the
 * pending id, accepts() compares it with the data, and drop() uses it up.
 */
#include "boards/ui/BoardListDrag.h"

#include "store/ClipboardItem.h"
#include "store/DiagnosticLogger.h"

#include <QMimeData>

namespace quorvane {

QMimeData* BoardListDrag::makeMimeData(const Board& board)
{
    auto* data = new QMimeData;
    data->setText(board.name);
    data->setData(mimeType(), uuidText(board.id).toLatin1());
    return data;
}

std::optional<QUuid> BoardListDrag::payloadId(const QMimeData* data)
{
    if (!data || !data->hasFormat(mimeType()))
        return std::nullopt;
    const QUuid id = QUuid::fromString(QString::fromLatin1(data->data(mimeType())));
    return id.isNull() ? std::nullopt : std::optional<QUuid>(id);
}

bool BoardListDrag::accepts(const QMimeData* data, bool fromOwnList) const
{
    // The test of m_pending matters: with no drag under way and no readable id, two empty
    // optionals would compare equal.
    return fromOwnList && m_pending && payloadId(data) == m_pending;
}

BoardListDrag::Drop BoardListDrag::drop(const QMimeData* data, bool fromOwnList, const QUuid& target)
{
    const bool ours = accepts(data, fromOwnList);
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_LIST_DROP_FIRED"),
                                   {{QStringLiteral("targetBoard"), uuidText(target)},
                                    {QStringLiteral("hasPending"), ours ? QStringLiteral("yes") : QStringLiteral("no")}});
    if (!ours)
        return {};
    // Taking the id out means a second drop of the same drag is refused. A board dropped on itself
    // also uses it up.
    const QUuid source = *std::exchange(m_pending, std::nullopt);
    if (source == target)
        return {};
    return {true, source};
}

} // namespace quorvane
