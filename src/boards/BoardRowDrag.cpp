/*
 * Packs a board row into drag data and reads the row's index back when it is dropped. The index is
 * held beside the ordinary formats and turned into JSON only when asked for by its private type. A
 * drop from an own widget takes the index straight from the object if it can, else from the JSON.
 * Drags towards another board use a separate in-memory record, which lists the item ids and is
 * shared through one static slot.
 */
#include "boards/BoardRowDrag.h"

#include "boards/BoardRowText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace quorvane {

BoardRowMimeData::BoardRowMimeData(std::optional<int> sourceIndex)
    : m_sourceIndex(sourceIndex)
{
}

QStringList BoardRowMimeData::formats() const
{
    // What other programs see: the private type is left out.
    return QMimeData::formats();
}

bool BoardRowMimeData::hasFormat(const QString& mimeType) const
{
    if (mimeType == reorderType())
        return m_sourceIndex.has_value();
    return QMimeData::hasFormat(mimeType);
}

// The index is never stored with setData, so the base class does not know it; the payload is made
// here on request, and a drag without an index gives an invalid variant.
QVariant BoardRowMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (mimeType == reorderType())
        return m_sourceIndex ? QVariant(BoardRowDrag::encodeReorder(*m_sourceIndex)) : QVariant();
    return QMimeData::retrieveData(mimeType, type);
}

namespace BoardRowDrag {

QByteArray encodeReorder(int sourceIndex)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("sourceIndex"), sourceIndex}}).toJson(QJsonDocument::Compact);
}

std::optional<int> decodeReorder(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue value = document.object().value(QStringLiteral("sourceIndex"));
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range test comes first so that both integer casts are defined. The last test refuses
    // fractions: 2.5 becomes 2 and no longer compares equal.
    if (number < 0 || number > 1e9 || number != double(qint64(number)))
        return std::nullopt;
    return int(number);
}

std::unique_ptr<BoardRowMimeData> mimeData(const BoardItem& item, std::optional<int> sourceIndex,
                                           const std::optional<QString>& assetPath)
{
    auto data = std::make_unique<BoardRowMimeData>(sourceIndex);
    if (item.type == BoardItemType::text) {
        data->setText(item.content);
    } else if (assetPath) {
        const QUrl url = QUrl::fromLocalFile(*assetPath);
        data->setUrls({url});
        // File managers that read their own list are told to copy as well.
        data->setData(QStringLiteral("x-special/gnome-copied-files"), QByteArrayLiteral("copy\n") + url.toEncoded());
    } else {
        data->setText(item.label);
    }
    return data;
}

std::optional<int> reorderSource(const QMimeData* data, bool fromOwnWidget)
{
    if (!data || !fromOwnWidget)
        return std::nullopt;
    // Data that is still our own object answers directly, and its missing index is final: the JSON
    // below is not tried.
    if (const auto* own = qobject_cast<const BoardRowMimeData*>(data))
        return own->sourceIndex();
    if (!data->hasFormat(BoardRowMimeData::reorderType()))
        return std::nullopt;
    return decodeReorder(data->data(BoardRowMimeData::reorderType()));
}

BoardMultiItemDrag multiItemDrag(const BoardItem& item, const QList<BoardItem>& boardItems,
                                 const QSet<QUuid>& selected, const std::optional<QUuid>& loadedBoardId)
{
    BoardMultiItemDrag drag;
    drag.sourceBoardId = loadedBoardId;
    if (BoardRowText::dragsSelection(item, selected)) {
        // In the board's order, so that the other board receives them as
        // they stand here.
        for (const BoardItem& each : boardItems) {
            if (selected.contains(each.id))
                drag.itemIDs.append(each.id);
        }
        // Selected ids that are not among the board's items go last, in the set's unspecified
        // order. With A, B, C on the board and C, A, X selected, the record is A, C, X.
        for (const QUuid& id : selected) {
            if (!drag.itemIDs.contains(id))
                drag.itemIDs.append(id);
        }
    } else {
        drag.itemIDs = {item.id};
    }
    return drag;
}

std::optional<BoardMultiItemDrag>& pending()
{
    static std::optional<BoardMultiItemDrag> record;
    return record;
}

} // namespace BoardRowDrag

} // namespace quorvane
