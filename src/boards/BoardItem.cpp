/*
 * Turns board items into JSON and back, and into the short summary line a row shows. toJson() and
 * fromJson() share the key constants, and the type strings go both ways through rawValue(), so
 * what one writes the other can read. Reading is strict: the first bad field ends it with a
 * message and no item, while absent optional keys leave the defaults of a new BoardItem.
 */
#include "boards/BoardItem.h"

#include "store/ClipboardItem.h"
#include "store/JsonFields.h"
#include "store/PerceivedText.h"
#include "store/TextLines.h"

#include <QFileInfo>
#include <QLocale>
#include <QStringList>

namespace quorvane {

namespace {

const QString kId = QStringLiteral("id");
const QString kType = QStringLiteral("type");
const QString kLabel = QStringLiteral("label");
const QString kContent = QStringLiteral("content");
const QString kAssetFilename = QStringLiteral("assetFilename");
const QString kMimeType = QStringLiteral("mimeType");
const QString kFileSize = QStringLiteral("fileSize");
const QString kCustomLabel = QStringLiteral("customLabel");

// Returns false in every case, so a caller can report and fail in one return; error may be null.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// A key that is absent or null reads as none; any other non-string fails.
bool optionalString(const QJsonObject& object, const QString& key, std::optional<QString>* out, QString* error)
{
    const QJsonValue value = object.value(key);
    // out is not touched here, so it reads as none only because the caller passes the fields of a
    // new BoardItem.
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return fail(error, QStringLiteral("\"%1\" is not a string").arg(key));
    *out = value.toString();
    return true;
}

} // namespace

QString rawValue(BoardItemType type)
{
    switch (type) {
    case BoardItemType::text:
        return QStringLiteral("text");
    case BoardItemType::image:
        return QStringLiteral("image");
    case BoardItemType::file:
        return QStringLiteral("file");
    case BoardItemType::video:
        return QStringLiteral("video");
    }
    return QStringLiteral("text");
}

std::optional<BoardItemType> boardItemTypeFromRaw(const QString& raw)
{
    // Searching through rawValue() keeps one spelling for both directions. A new kind has to join
    // this list, or it would be written but refused on reading.
    for (BoardItemType type : {BoardItemType::text, BoardItemType::image, BoardItemType::file, BoardItemType::video})
        if (rawValue(type) == raw)
            return type;
    return std::nullopt;
}

QString BoardItem::preview() const
{
    if (type == BoardItemType::text) {
        constexpr int shown = 60;
        // No more of the line is copied than the preview can take.
        constexpr qsizetype room = (shown + 1) * PerceivedText::maxUnitsPerCharacter;
        std::optional<QString> firstLine;
        TextLines::forEachLine(content, [&](QStringView line) {
            // True passes over a blank line; the false below ends the walk at the first line with
            // words.
            if (TextLines::trimmedSpacesAndTabs(line).isEmpty())
                return true;
            firstLine = line.left(room).toString();
            return false;
        });
        // With no such line the content itself is cut instead, so empty or blank text gives an
        // empty or blank preview.
        return PerceivedText::left(firstLine.value_or(content), shown);
    }
    QString name;
    if (assetFilename) {
        // "report.v2.pdf" gives "PDF". No file name, no dot, or a dot at the very end leaves name
        // empty, and the kind's word stands in below.
        const qsizetype dot = assetFilename->lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            name = assetFilename->mid(dot + 1).toUpper();
    }
    if (name.isEmpty()) {
        name = type == BoardItemType::image ? QStringLiteral("Image")
             : type == BoardItemType::video ? QStringLiteral("Video")
                                            : QStringLiteral("File");
    }
    // Tests for a missing size, not for zero: an empty file still shows its size. In an English
    // locale an mp4 of 1,500,000 bytes reads "MP4 · 1.5 MB".
    if (!fileSize)
        return name;
    // Decimal units, as the file manager shows sizes.
    return name + QStringLiteral(" \u00B7 ") + QLocale().formattedDataSize(*fileSize, 1, QLocale::DataSizeSIFormat);
}

QJsonObject BoardItem::toJson() const
{
    QJsonObject object;
    object.insert(kId, uuidText(id));
    object.insert(kType, rawValue(type));
    object.insert(kLabel, label);
    object.insert(kContent, content);
    // A present but empty string is still written, so reading gives back an equal item.
    if (assetFilename)
        object.insert(kAssetFilename, *assetFilename);
    if (mimeType)
        object.insert(kMimeType, *mimeType);
    if (fileSize)
        object.insert(kFileSize, *fileSize);
    if (customLabel)
        object.insert(kCustomLabel, *customLabel);
    return object;
}

std::optional<BoardItem> BoardItem::fromJson(const QJsonValue& value, QString* error)
{
    if (!value.isObject()) {
        fail(error, QStringLiteral("an item is not an object"));
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    BoardItem item;
    // A missing id fails: keeping the random one a new BoardItem starts with would give the item
    // another identity on each load.
    const std::optional<QUuid> id = JsonFields::toUuid(object.value(kId));
    if (!id) {
        fail(error, QStringLiteral("an item has no valid \"id\""));
        return std::nullopt;
    }
    item.id = *id;
    const QJsonValue label = object.value(kLabel);
    if (!label.isString()) {
        fail(error, QStringLiteral("an item has no \"label\""));
        return std::nullopt;
    }
    item.label = label.toString();

    const QJsonValue type = object.value(kType);
    // An absent or null type stays text, the default; a number or an unlisted word is refused.
    if (!type.isUndefined() && !type.isNull()) {
        const std::optional<BoardItemType> parsed = type.isString() ? boardItemTypeFromRaw(type.toString()) : std::nullopt;
        if (!parsed) {
            fail(error, QStringLiteral("an item has an unknown \"type\""));
            return std::nullopt;
        }
        item.type = *parsed;
    }
    const QJsonValue content = object.value(kContent);
    if (!content.isUndefined() && !content.isNull()) {
        if (!content.isString()) {
            fail(error, QStringLiteral("\"content\" is not a string"));
            return std::nullopt;
        }
        item.content = content.toString();
    }
    if (!optionalString(object, kAssetFilename, &item.assetFilename, error)
        || !optionalString(object, kMimeType, &item.mimeType, error)
        || !optionalString(object, kCustomLabel, &item.customLabel, error))
        return std::nullopt;
    const QJsonValue size = object.value(kFileSize);
    if (!size.isUndefined() && !size.isNull()) {
        item.fileSize = JsonFields::toInteger(size);
        // Without this test a malformed size would pass for an absent one, as both leave fileSize
        // empty.
        if (!item.fileSize) {
            fail(error, QStringLiteral("\"fileSize\" is not a whole number"));
            return std::nullopt;
        }
    }
    return item;
}

} // namespace quorvane
