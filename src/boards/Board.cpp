/*
 * Turns a board into its JSON object and back. Reading is strict: the first missing or malformed
 * part ends it with no board and a text saying why, so a caller never gets a half-read one. The
 * two optional keys may be absent or null.
 */
#include "boards/Board.h"

#include "boards/InternetDate.h"
#include "store/ClipboardItem.h"
#include "store/JsonFields.h"

#include <QJsonArray>

namespace quorvane {

namespace {

const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");
const QString kItems = QStringLiteral("items");
const QString kCreatedAt = QStringLiteral("createdAt");
const QString kUpdatedAt = QStringLiteral("updatedAt");
const QString kAccentColor = QStringLiteral("accentColor");
const QString kIsPinned = QStringLiteral("isPinned");

// Lets a check set the error and return in one statement; callers that want no text pass null.
std::optional<Board> fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return std::nullopt;
}

// A value that is not a string gives none, just as a malformed date does.
std::optional<QDateTime> date(const QJsonValue& value)
{
    return value.isString() ? InternetDate::fromString(value.toString()) : std::nullopt;
}

} // namespace

QJsonObject Board::toJson() const
{
    QJsonArray itemArray;
    for (const BoardItem& item : items)
        itemArray.append(item.toJson());
    QJsonObject object;
    object.insert(kId, uuidText(id));
    object.insert(kName, name);
    object.insert(kItems, itemArray);
    object.insert(kCreatedAt, InternetDate::toString(createdAt));
    object.insert(kUpdatedAt, InternetDate::toString(updatedAt));
    // Left out rather than written as null; fromJson() reads both as no colour.
    if (accentColor)
        object.insert(kAccentColor, rawValue(*accentColor));
    object.insert(kIsPinned, isPinned);
    return object;
}

std::optional<Board> Board::fromJson(const QJsonValue& value, QString* error)
{
    if (!value.isObject())
        return fail(error, QStringLiteral("a board is not an object"));
    const QJsonObject object = value.toObject();
    // Starts with a random id, which the stored one replaces: the asset folder is found by it.
    Board board;
    const std::optional<QUuid> id = JsonFields::toUuid(object.value(kId));
    if (!id)
        return fail(error, QStringLiteral("a board has no valid \"id\""));
    board.id = *id;
    if (!object.value(kName).isString())
        return fail(error, QStringLiteral("a board has no \"name\""));
    board.name = object.value(kName).toString();
    if (!object.value(kItems).isArray())
        return fail(error, QStringLiteral("a board has no \"items\""));
    for (const QJsonValue& element : object.value(kItems).toArray()) {
        // The item writes its own reason into `error`, so none is set here. One bad item fails the
        // whole board, which keeps the later items from moving up to another hotkey.
        std::optional<BoardItem> item = BoardItem::fromJson(element, error);
        if (!item)
            return std::nullopt;
        board.items.append(std::move(*item));
    }
    const std::optional<QDateTime> created = date(object.value(kCreatedAt));
    const std::optional<QDateTime> updated = date(object.value(kUpdatedAt));
    if (!created || !updated)
        return fail(error, QStringLiteral("a board has a missing or malformed date"));
    board.createdAt = *created;
    board.updatedAt = *updated;
    const QJsonValue accent = object.value(kAccentColor);
    // A value that is present but not a string is treated like an unknown colour and fails the
    // board, instead of quietly losing the colour.
    if (!accent.isUndefined() && !accent.isNull()) {
        board.accentColor = accent.isString() ? boardAccentColorFromRaw(accent.toString()) : std::nullopt;
        if (!board.accentColor)
            return fail(error, QStringLiteral("a board has an unknown \"accentColor\""));
    }
    // When absent or null, the board keeps the default of not pinned.
    const QJsonValue pinned = object.value(kIsPinned);
    if (!pinned.isUndefined() && !pinned.isNull()) {
        if (!pinned.isBool())
            return fail(error, QStringLiteral("\"isPinned\" is not true or false"));
        board.isPinned = pinned.toBool();
    }
    return board;
}

} // namespace quorvane
