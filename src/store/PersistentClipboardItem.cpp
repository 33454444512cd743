/*
 * Converts between live ClipboardItem objects, flat PersistentClipboardItem records and JSON.
 * Saving runs fromItem() and then toJson(); loading runs fromJson(), which checks the type of each
 * key it reads, and then toClipboardItem(), which rebuilds the item by kind and looks on disk for
 * its picture or file. The text, file and picture paths all pass through copySourceFields() and
 * ClipboardItem::restoreFields(). A new field therefore needs a line in fromItem(), in toJson(),
 * in fromJson() under the same key, and in a restoring step, or it is lost on the way.
 */
#include "store/PersistentClipboardItem.h"

#include "platform/ImageHandle.h"
#include "platform/PngChunks.h"
#include "store/JsonFields.h"
#include "store/TextPacker.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonValue>
#include <QRegularExpression>
#include <QVariant>
#include <cmath>
#include <limits>

namespace quorvane {

namespace {

// history.json keeps dates as seconds since 2001; the backup as ISO 8601.
QJsonValue dateToJson(const QDateTime& date, DateStyle style)
{
    if (style == DateStyle::ReferenceSeconds)
        return JsonFields::fromDate(date);
    // The zone is folded into UTC and the fraction of a second cut off, not rounded: 10:15:30.750
    // at +02:00 is written as 08:15:30Z.
    QDateTime utc = date.toUTC();
    utc.setTime(QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
    return utc.toString(Qt::ISODate);
}

std::optional<QDateTime> dateFromJson(const QJsonValue& value, DateStyle style)
{
    if (style == DateStyle::ReferenceSeconds)
        return JsonFields::toDate(value);
    if (!value.isString())
        return std::nullopt;
    // Stricter than Qt::ISODate, which also takes other forms: a zone is required and a fraction
    // refused. "2024-05-01T10:00:00" is rejected, while "2024-05-01T10:00:00+02:00" passes and
    // comes back as 08:00:00 UTC.
    static const QRegularExpression internetDateTime(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:?\\d{2})$"));
    const QString text = value.toString();
    if (!internetDateTime.match(text).hasMatch())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    // The pattern counts digits only, so a month of 13 gets this far and is caught here.
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

// Reads the keys of one record, remembering the first key that broke the
// typing rules.
class RecordReader {
public:
    RecordReader(const QJsonObject& object, DateStyle dates) : m_object(object), m_dates(dates) {}

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

    QString requiredString(const char* key) { return required(key, [this](const QJsonValue& v, const char* k) { return string(v, k); }); }
    bool requiredBool(const char* key) { return required(key, [this](const QJsonValue& v, const char* k) { return boolean(v, k); }); }
    int requiredInt(const char* key) { return required(key, [this](const QJsonValue& v, const char* k) { return int32(v, k); }); }
    QDateTime requiredDate(const char* key) { return required(key, [this](const QJsonValue& v, const char* k) { return date(v, k); }); }
    QUuid requiredUuid(const char* key)
    {
        const QString text = requiredString(key);
        // ok() speaks for the whole record, so after an earlier key has failed this returns a null
        // id without looking at the text.
        if (!ok())
            return {};
        const auto id = JsonFields::toUuid(QJsonValue(text));
        if (!id)
            fail(key, "is not a UUID");
        return id.value_or(QUuid());
    }

    std::optional<QString> optionalString(const char* key) { return optional(key, [this](const QJsonValue& v, const char* k) { return string(v, k); }); }
    std::optional<int> optionalInt(const char* key) { return optional(key, [this](const QJsonValue& v, const char* k) { return int32(v, k); }); }
    std::optional<qint64> optionalInt64(const char* key)
    {
        return optional(key, [this](const QJsonValue& v, const char* k) {
            const auto n = JsonFields::toInteger(v);
            // The 0 returned after a failure never reaches the record: optional() sees the error
            // and gives std::nullopt.
            if (!n)
                fail(k, "is not a 64-bit integer");
            return n.value_or(0);
        });
    }
    std::optional<double> optionalNumber(const char* key)
    {
        return optional(key, [this](const QJsonValue& v, const char* k) {
            if (!v.isDouble())
                fail(k, "is not a number");
            return v.toDouble();
        });
    }
    std::optional<QDateTime> optionalDate(const char* key) { return optional(key, [this](const QJsonValue& v, const char* k) { return date(v, k); }); }
    std::optional<BoardAccentColor> optionalColor(const char* key)
    {
        const auto name = optionalString(key);
        // A missing key simply means no colour, but an unknown name fails the whole record. The
        // category differs: fromJson() takes it as any string, and it is interpreted only in
        // restoreFields().
        if (!name)
            return std::nullopt;
        const auto color = boardAccentColorFromRaw(*name);
        if (!color)
            fail(key, "is not a colour name");
        return color;
    }

private:
    template <typename Read>
    auto required(const char* key, Read read) -> decltype(read(QJsonValue(), key))
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        // A JSON null counts as missing. The empty value returned ("", false or 0) lets fromJson()
        // read on without a check after each key; only ok() tells it from a real value.
        if (value.isUndefined() || value.isNull()) {
            fail(key, "is missing");
            return {};
        }
        return read(value, key);
    }

    template <typename Read>
    auto optional(const char* key, Read read) -> std::optional<decltype(read(QJsonValue(), key))>
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        auto result = read(value, key);
        // This is also true of an error left by an earlier key, so from the first failure on every
        // optional field comes back empty. Nothing is lost by that, as fromJson() then drops the
        // whole record.
        if (!ok())
            return std::nullopt;
        return result;
    }

    QString string(const QJsonValue& v, const char* key)
    {
        if (!v.isString())
            fail(key, "is not a string");
        return v.toString();
    }
    bool boolean(const QJsonValue& v, const char* key)
    {
        if (!v.isBool())
            fail(key, "is not a boolean");
        return v.toBool();
    }
    int int32(const QJsonValue& v, const char* key)
    {
        const auto n = JsonFields::toInteger(v);
        // The range is checked on the 64-bit value, before the cast: 3000000000 is a good integer
        // but lies above the int limit of 2147483647, and narrowing it would give another number.
        if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) {
            fail(key, "is not an integer in range");
            return 0;
        }
        return int(*n);
    }
    QDateTime date(const QJsonValue& v, const char* key)
    {
        const auto d = dateFromJson(v, m_dates);
        if (!d)
            fail(key, "is not a date");
        return d.value_or(QDateTime());
    }

    void fail(const char* key, const char* what)
    {
        // Later errors do not replace the first, so the message names the key where the trouble
        // began, for example: "mergedCount" is missing.
        if (m_error.isEmpty())
            m_error = QStringLiteral("\"%1\" %2").arg(QLatin1String(key), QLatin1String(what));
    }

    // A reference, not a copy: the object must outlive the reader.
    const QJsonObject& m_object;
    DateStyle m_dates;
    QString m_error;
};

void put(QJsonObject& o, const char* key, const std::optional<QString>& value)
{
    // No value means no key at all, which RecordReader reads back as std::nullopt. An empty text
    // that is set is still written, so the two stay apart.
    if (value)
        o.insert(QLatin1String(key), *value);
}

void copySourceFields(ClipboardItem& item, const PersistentClipboardItem& record)
{
    // restoreFields() does not touch these four fields, so each path that rebuilds an item has to
    // call this as well.
    item.sourceApp = record.sourceApp;
    item.sourceWindowTitle = record.sourceWindowTitle;
    item.setSourceContextBefore(record.sourceContextBefore);
    item.setSourceContextAfter(record.sourceContextAfter);
}

std::optional<QByteArray> decodeBase64(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // Decoding is strict: one bad character drops the whole flavour instead of giving a damaged
    // one. Characters outside Latin-1 turn into "?", which is not Base64 and so fails too.
    auto result = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

// The picture a record names in `imageDir`, proved whole; null when it is
// not there or damaged.
ImageHandle provenImage(const PersistentClipboardItem& record, const QString& imageDir)
{
    // Only the name is used, so a stored name can never reach outside the
    // images folder.
    const std::optional<QString> name = record.usableImageFileName();
    if (!name)
        return {};
    // The name is looked up in `imageDir` at every load, so a record stays good when the folder
    // moves along with its pictures.
    const QFileInfo info(QDir(imageDir).filePath(*name));
    // A link is not a regular file: it could point anywhere.
    if (info.isSymLink() || !info.isFile())
        return {};
    const ImageHandle image = ImageHandle::fromFile(info.filePath());
    if (image.isNull())
        return {};
    // The header alone does not prove the picture whole (a truncated PNG has
    // a good header). A PNG's chunk checksums do, at a small part of a
    // decode's cost, and its thumbnail is made later, off the main thread.
    // Other formats carry no checksums: they are decoded once, into the
    // thumbnail, which the handle then keeps.
    if (image.format() == "png")
        return pngFileIsWhole(info.filePath()) ? image : ImageHandle();
    return image.thumbnail().isNull() ? ImageHandle() : image;
}

std::optional<ClipboardItem> rebuildFile(const PersistentClipboardItem& record)
{
    if (!record.hasExistingFile())
        return std::nullopt;

    // The item is made anew from the path; the fileName and fileSize of the record are not copied
    // back.
    ClipboardItem item = ClipboardItem::makeFile(QUrl::fromLocalFile(*record.filePath));
    copySourceFields(item, record);
    return item;
}

} // namespace

PersistentClipboardItem PersistentClipboardItem::fromItem(const ClipboardItem& item,
                                                          const std::optional<QString>& imageFileName,
                                                          const std::optional<QString>& contentFileName)
{
    PersistentClipboardItem r;
    r.id = item.id;
    r.contentFileName = contentFileName;
    // When the text lives in a file of its own, `content` stays empty here. toClipboardItem()
    // reads `content` and never the file's name, so whoever loads the record has to put the text
    // back before calling it.
    if (!contentFileName)
        r.content = item.content.toString();
    r.preview = item.preview.toString();
    r.timestamp = item.timestamp;
    r.sourceApp = item.sourceApp;
    r.isImage = item.isImage;
    r.isFile = item.isFile;
    r.isCode = item.isCode;
    r.isMerged = item.isMerged;
    r.mergedCount = item.mergedCount;
    r.isMarkdown = item.isMarkdown;
    r.detectedLanguage = item.detectedLanguage().toOptional();
    if (item.fileURL())
        r.filePath = item.fileURL()->isLocalFile() ? item.fileURL()->toLocalFile() : item.fileURL()->path();
    r.fileName = item.fileName().toOptional();
    r.fileSize = item.fileSize().toOptional();
    if (item.imageSize()) {
        r.imageWidth = item.imageSize()->width();
        r.imageHeight = item.imageSize()->height();
    }
    r.imageFileName = imageFileName;
    // A flavour above the limit is left out whole, never cut short, and the item keeps its plain
    // text. The limit applies to the raw bytes; Base64 then makes 4 characters of every 3 bytes.
    if (item.rtfData() && item.rtfData()->size() <= maxFlavourBytes)
        r.rtfBase64 = QString::fromLatin1(item.rtfData()->toBase64());
    if (item.htmlData() && item.htmlData()->size() <= maxFlavourBytes)
        r.htmlBase64 = QString::fromLatin1(item.htmlData()->toBase64());
    if (item.category)
        r.category = rawValue(*item.category);
    // A running translation is not a result: none of the three is kept.
    if (item.translationTargetLanguage() != ClipboardItem::inFlightMarker()) {
        r.translation = item.translation().toOptional();
        r.translationTargetLanguage = item.translationTargetLanguage().toOptional();
        r.translationSourceLanguage = item.translationSourceLanguage().toOptional();
    }
    r.sourceWindowTitle = item.sourceWindowTitle;
    r.sourceContextBefore = item.sourceContextBefore().toOptional();
    r.sourceContextAfter = item.sourceContextAfter().toOptional();
    r.customLabel = item.customLabel().toOptional();
    r.customLabelColor = item.customLabelColor;
    // A count of 0 is not stored, and restoreFields() reads a missing count as 0 again.
    if (item.suggestUseCount >= 1)
        r.suggestUseCount = item.suggestUseCount;
    r.suggestFirstUseAt = item.suggestFirstUseAt().toOptional();
    r.suggestLastUseAt = item.suggestLastUseAt().toOptional();
    return r;
}

QJsonObject PersistentClipboardItem::toJson(DateStyle dates) const
{
    QJsonObject o;
    // The keys inserted without a condition are exactly those that fromJson() requires. Leaving
    // one out, even when its text is empty, would make the whole record unreadable.
    o.insert(QLatin1String("id"), uuidText(id));
    o.insert(QLatin1String("content"), content);
    o.insert(QLatin1String("preview"), preview);
    o.insert(QLatin1String("timestamp"), dateToJson(timestamp, dates));
    put(o, "sourceApp", sourceApp);
    o.insert(QLatin1String("isImage"), isImage);
    o.insert(QLatin1String("isFile"), isFile);
    o.insert(QLatin1String("isCode"), isCode);
    o.insert(QLatin1String("isMerged"), isMerged);
    o.insert(QLatin1String("mergedCount"), mergedCount);
    o.insert(QLatin1String("isMarkdown"), isMarkdown);
    put(o, "detectedLanguage", detectedLanguage);
    put(o, "filePath", filePath);
    put(o, "fileName", fileName);
    if (fileSize)
        o.insert(QLatin1String("fileSize"), *fileSize);
    if (imageWidth)
        o.insert(QLatin1String("imageWidth"), *imageWidth);
    if (imageHeight)
        o.insert(QLatin1String("imageHeight"), *imageHeight);
    put(o, "imageFileName", imageFileName);
    put(o, "rtfBase64", rtfBase64);
    put(o, "htmlBase64", htmlBase64);
    put(o, "category", category);
    put(o, "translation", translation);
    put(o, "translationTargetLanguage", translationTargetLanguage);
    put(o, "translationSourceLanguage", translationSourceLanguage);
    put(o, "sourceWindowTitle", sourceWindowTitle);
    put(o, "sourceContextBefore", sourceContextBefore);
    put(o, "sourceContextAfter", sourceContextAfter);
    put(o, "customLabel", customLabel);
    if (customLabelColor)
        o.insert(QLatin1String("customLabelColor"), rawValue(*customLabelColor));
    if (suggestUseCount)
        o.insert(QLatin1String("suggestUseCount"), *suggestUseCount);
    if (suggestFirstUseAt)
        o.insert(QLatin1String("suggestFirstUseAt"), dateToJson(*suggestFirstUseAt, dates));
    if (suggestLastUseAt)
        o.insert(QLatin1String("suggestLastUseAt"), dateToJson(*suggestLastUseAt, dates));
    put(o, "contentFileName", contentFileName);
    return o;
}

std::optional<PersistentClipboardItem> PersistentClipboardItem::fromJson(const QJsonObject& object, DateStyle dates,
                                                                         QString* error)
{
    RecordReader in(object, dates);
    PersistentClipboardItem r;
    // Reading goes on past an error and is judged once, after the last key. When several keys are
    // bad, the order of these lines decides which one the message names.
    r.id = in.requiredUuid("id");
    r.content = in.requiredString("content");
    r.preview = in.requiredString("preview");
    r.timestamp = in.requiredDate("timestamp");
    r.sourceApp = in.optionalString("sourceApp");
    r.isImage = in.requiredBool("isImage");
    r.isFile = in.requiredBool("isFile");
    r.isCode = in.requiredBool("isCode");
    r.isMerged = in.requiredBool("isMerged");
    r.mergedCount = in.requiredInt("mergedCount");
    r.isMarkdown = in.requiredBool("isMarkdown");
    r.detectedLanguage = in.optionalString("detectedLanguage");
    r.filePath = in.optionalString("filePath");
    r.fileName = in.optionalString("fileName");
    r.fileSize = in.optionalInt64("fileSize");
    r.imageWidth = in.optionalNumber("imageWidth");
    r.imageHeight = in.optionalNumber("imageHeight");
    r.imageFileName = in.optionalString("imageFileName");
    r.rtfBase64 = in.optionalString("rtfBase64");
    r.htmlBase64 = in.optionalString("htmlBase64");
    r.category = in.optionalString("category");
    r.translation = in.optionalString("translation");
    r.translationTargetLanguage = in.optionalString("translationTargetLanguage");
    r.translationSourceLanguage = in.optionalString("translationSourceLanguage");
    r.sourceWindowTitle = in.optionalString("sourceWindowTitle");
    r.sourceContextBefore = in.optionalString("sourceContextBefore");
    r.sourceContextAfter = in.optionalString("sourceContextAfter");
    r.customLabel = in.optionalString("customLabel");
    r.customLabelColor = in.optionalColor("customLabelColor");
    r.suggestUseCount = in.optionalInt("suggestUseCount");
    r.suggestFirstUseAt = in.optionalDate("suggestFirstUseAt");
    r.suggestLastUseAt = in.optionalDate("suggestLastUseAt");
    r.contentFileName = in.optionalString("contentFileName");
    if (!in.ok()) {
        // `error` may be null when the caller does not want the reason; it is left untouched on
        // success.
        if (error)
            *error = in.error();
        return std::nullopt;
    }
    return r;
}

std::optional<ClipboardItem> PersistentClipboardItem::toClipboardItem(const QString& imageDir, TextPacker* packer) const
{
    // Pictures are tested before files, so a record with both flags set is rebuilt as a picture.
    // std::nullopt means that the picture could not be proved whole or that the file is gone; a
    // text always yields an item.
    if (isImage) {
        const ImageHandle image = provenImage(*this, imageDir);
        if (image.isNull())
            return std::nullopt;
        return toImageItem(image);
    }
    if (isFile) {
        auto item = rebuildFile(*this);
        if (!item)
            return std::nullopt;
        return ClipboardItem::restoreFields(*item, *this);
    }
    ClipboardItem item;
    // Without a packer the text is held as it is.
    item.content = packer ? packer->pack(content) : ItemText(content);
    // The preview is worked out again from the content; the one stored in the record is not used.
    item.preview = ClipboardItem::textPreview(item.content);
    copySourceFields(item, *this);
    item = ClipboardItem::restoreFields(item, *this);
    // restoreFields() does not deal with the two flavours, so they are set here. A missing or
    // damaged one becomes std::nullopt and the item remains a plain text.
    item.setRtfData(decodeBase64(rtfBase64));
    item.setHtmlData(decodeBase64(htmlBase64));
    return item;
}

bool PersistentClipboardItem::hasExistingFile() const
{
    // A relative path would be resolved against whatever folder the process
    // happens to run in.
    return filePath && QDir::isAbsolutePath(*filePath) && QFileInfo::exists(*filePath);
}

std::optional<QString> PersistentClipboardItem::usableImageFileName() const
{
    if (!imageFileName)
        return std::nullopt;
    const QString name = lastPathComponent(*imageFileName);
    // Taking the last component is not enough: "." and ".." name folders, and a NUL character
    // would end the path early in the system's C calls. Such names count as no picture, and
    // provenImage() then returns a null handle.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return std::nullopt;
    return name;
}

ClipboardItem PersistentClipboardItem::toImageItem(const ImageHandle& image) const
{
    // The picture is taken as given: proving it whole is up to the caller, as toClipboardItem()
    // does through provenImage(). Its size is asked of the picture itself, not read from the
    // record's imageWidth and imageHeight.
    ClipboardItem item;
    item.isImage = true;
    item.image = image;
    // A picture that could not be looked at yet has no size to show.
    if (image.size().isValid())
        item.setImageSize(QSizeF(image.size()));
    // With no size known, the preview is made for 0 by 0, while the item's own size stays unset.
    item.preview = ClipboardItem::imagePreview(item.imageSize().value_or(QSizeF(0, 0)));
    // provenImage() asks for the thumbnail of formats other than PNG, so theirs is already made at
    // this point; it does not ask for a PNG's.
    item.setThumbnail(image.cachedThumbnail());
    copySourceFields(item, *this);
    return ClipboardItem::restoreFields(item, *this);
}

ClipboardItem ClipboardItem::restoreFields(const ClipboardItem& item, const PersistentClipboardItem& record)
{
    // Works on a copy, and leaves the content, the preview, the kind flags and the source fields
    // as the caller set them.
    ClipboardItem copy = item;
    copy.id = record.id;
    copy.timestamp = record.timestamp;
    copy.isMerged = record.isMerged;
    copy.mergedCount = record.mergedCount;
    copy.isCode = record.isCode;
    copy.setDetectedLanguage(record.detectedLanguage);
    copy.isMarkdown = record.isMarkdown;
    // A record without a category leaves the item with the one it already had.
    if (record.category)
        copy.category = itemCategoryFromRaw(*record.category);
    // The three translation fields come back together or not at all. Both the text and its target
    // language must be there, while the source language may be missing. fromItem() does not store
    // the in-flight marker, but a record read from JSON can still hold it, and such a translation
    // would appear to run for ever.
    if (record.translation && record.translationTargetLanguage
        && *record.translationTargetLanguage != ClipboardItem::inFlightMarker()) {
        copy.setTranslation(record.translation);
        copy.setTranslationTargetLanguage(record.translationTargetLanguage);
        copy.setTranslationSourceLanguage(record.translationSourceLanguage);
    }
    copy.setCustomLabel(record.customLabel);
    copy.customLabelColor = record.customLabelColor;
    // A missing count becomes 0, the counterpart of fromItem() storing only counts of 1 and more.
    copy.suggestUseCount = record.suggestUseCount.value_or(0);
    copy.setSuggestFirstUseAt(record.suggestFirstUseAt);
    copy.setSuggestLastUseAt(record.suggestLastUseAt);
    // Kept as the last step, so that it sees the item with its restored fields in place; a field
    // set later would come after the folding.
    copy.foldForSearch();
    return copy;
}

} // namespace quorvane
