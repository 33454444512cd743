#pragma once

#include "store/BoardAccentColor.h"
#include "store/HeapImage.h"
#include "store/HeapOptional.h"
#include "platform/Clock.h"
#include "platform/ImageHandle.h"
#include "store/ItemCategory.h"
#include "store/ItemText.h"
#include "store/OptionalText.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <memory>
#include <optional>
#include <utility>

namespace quorvane {

class ItemSearchForm;
struct PersistentClipboardItem;

// The fields of a history item that most items leave unset: source
// details, file and picture details, rich flavours, work in progress and
// re-use dates. An item holds this block only while one of them is set.
struct RareItemFields : QSharedData {
    HeapOptional<QString> sourceContextBefore;
    HeapOptional<QString> sourceContextAfter;
    HeapOptional<QString> customLabel;
    HeapImage thumbnail; // image: image.thumbnail() (shared, no copy); file: the file icon
    HeapOptional<QSizeF> imageSize;
    HeapOptional<QString> detectedLanguage;
    HeapOptional<QString> richPreview;
    HeapOptional<QStringList> inlineCodeSegments;
    HeapOptional<QByteArray> rtfData;
    HeapOptional<QByteArray> htmlData;
    HeapOptional<QUrl> fileURL;
    HeapOptional<QString> fileName;
    HeapOptional<qint64> fileSize;
    HeapImage fileIcon;
    HeapOptional<QString> translation;
    HeapOptional<QString> translationTargetLanguage;
    HeapOptional<QString> translationSourceLanguage;
    HeapOptional<QString> translationError;
    HeapOptional<QDateTime> translationStartedAt;
    HeapOptional<QString> transformInFlightTitle;
    HeapOptional<QString> transformError;
    HeapOptional<QDateTime> transformStartedAt;
    HeapOptional<QDateTime> suggestFirstUseAt;
    HeapOptional<QDateTime> suggestLastUseAt;

    bool allUnset() const
    {
        return !sourceContextBefore && !sourceContextAfter && !customLabel && thumbnail.isNull() && !imageSize
            && !detectedLanguage && !richPreview && !inlineCodeSegments && !rtfData && !htmlData && !fileURL
            && !fileName && !fileSize && fileIcon.isNull() && !translation && !translationTargetLanguage
            && !translationSourceLanguage && !translationError && !translationStartedAt && !transformInFlightTitle
            && !transformError && !transformStartedAt && !suggestFirstUseAt && !suggestLastUseAt;
    }
};
// The reference count and 24 pointer-wide fields, each named in allUnset():
// a field missing there would keep the block alive once set and cleared.
static_assert(sizeof(RareItemFields) == (1 + 24) * sizeof(void*),
              "a new rare field belongs in allUnset() too");

// One entry of the clipboard history, held and passed by value. Two items
// are equal exactly when their ids are.
//
// Kinds, tested in this order: image (isImage), file (isFile), text.
struct ClipboardItem {
    // A history holds tens of thousands of items, most of them texts that
    // set none of the rare fields: those live in one block behind a single
    // pointer (see RareItemFields), shared by copies until one of them
    // changes a field.
    QUuid id = QUuid::createUuid();
    ItemText content;                      // text; a file's path; "" for an image
    ItemText preview;                      // one-line display text; of a text, mostly a part of it
    QDateTime timestamp = QDateTime::currentDateTimeUtc();
    OptionalText sourceApp;                // never changed after construction
    OptionalText sourceWindowTitle;
    std::optional<BoardAccentColor> customLabelColor;
    std::optional<ItemCategory> category;
    // A bit each: the five share one byte of every item.
    bool isImage : 1 = false;
    bool isMerged : 1 = false;
    bool isCode : 1 = false;
    bool isMarkdown : 1 = false;
    bool isFile : 1 = false;
    int mergedCount = 0;
    int suggestUseCount = 0;
    ImageHandle image;                     // full picture, encoded; decoded on demand
    std::shared_ptr<const ItemSearchForm> searchForm;

    // The rare fields, read as before: an unset one is empty (a null
    // picture). Setting one to a value makes the block; setting the last
    // one back to empty lets the block go. A setter takes what the field's
    // type takes: a value, an optional, or std::nullopt.
    const HeapOptional<QString>& sourceContextBefore() const { return rare().sourceContextBefore; }
    const HeapOptional<QString>& sourceContextAfter() const { return rare().sourceContextAfter; }
    const HeapOptional<QString>& customLabel() const { return rare().customLabel; }
    const HeapImage& thumbnail() const { return rare().thumbnail; }
    const HeapOptional<QSizeF>& imageSize() const { return rare().imageSize; }
    const HeapOptional<QString>& detectedLanguage() const { return rare().detectedLanguage; }
    const HeapOptional<QString>& richPreview() const { return rare().richPreview; }
    const HeapOptional<QStringList>& inlineCodeSegments() const { return rare().inlineCodeSegments; }
    const HeapOptional<QByteArray>& rtfData() const { return rare().rtfData; }
    const HeapOptional<QByteArray>& htmlData() const { return rare().htmlData; }
    const HeapOptional<QUrl>& fileURL() const { return rare().fileURL; }
    const HeapOptional<QString>& fileName() const { return rare().fileName; }
    const HeapOptional<qint64>& fileSize() const { return rare().fileSize; }
    const HeapImage& fileIcon() const { return rare().fileIcon; }
    const HeapOptional<QString>& translation() const { return rare().translation; }
    const HeapOptional<QString>& translationTargetLanguage() const { return rare().translationTargetLanguage; }
    const HeapOptional<QString>& translationSourceLanguage() const { return rare().translationSourceLanguage; }
    const HeapOptional<QString>& translationError() const { return rare().translationError; }
    const HeapOptional<QDateTime>& translationStartedAt() const { return rare().translationStartedAt; }
    const HeapOptional<QString>& transformInFlightTitle() const { return rare().transformInFlightTitle; }
    const HeapOptional<QString>& transformError() const { return rare().transformError; }
    const HeapOptional<QDateTime>& transformStartedAt() const { return rare().transformStartedAt; }
    const HeapOptional<QDateTime>& suggestFirstUseAt() const { return rare().suggestFirstUseAt; }
    const HeapOptional<QDateTime>& suggestLastUseAt() const { return rare().suggestLastUseAt; }

    template <typename V>
    void setSourceContextBefore(V&& value) { setRare(&RareItemFields::sourceContextBefore, std::forward<V>(value)); }
    template <typename V>
    void setSourceContextAfter(V&& value) { setRare(&RareItemFields::sourceContextAfter, std::forward<V>(value)); }
    template <typename V>
    void setCustomLabel(V&& value) { setRare(&RareItemFields::customLabel, std::forward<V>(value)); }
    void setThumbnail(const QImage& value) { setRare(&RareItemFields::thumbnail, value); }
    template <typename V>
    void setImageSize(V&& value) { setRare(&RareItemFields::imageSize, std::forward<V>(value)); }
    template <typename V>
    void setDetectedLanguage(V&& value) { setRare(&RareItemFields::detectedLanguage, std::forward<V>(value)); }
    template <typename V>
    void setRichPreview(V&& value) { setRare(&RareItemFields::richPreview, std::forward<V>(value)); }
    template <typename V>
    void setInlineCodeSegments(V&& value) { setRare(&RareItemFields::inlineCodeSegments, std::forward<V>(value)); }
    template <typename V>
    void setRtfData(V&& value) { setRare(&RareItemFields::rtfData, std::forward<V>(value)); }
    template <typename V>
    void setHtmlData(V&& value) { setRare(&RareItemFields::htmlData, std::forward<V>(value)); }
    template <typename V>
    void setFileURL(V&& value) { setRare(&RareItemFields::fileURL, std::forward<V>(value)); }
    template <typename V>
    void setFileName(V&& value) { setRare(&RareItemFields::fileName, std::forward<V>(value)); }
    template <typename V>
    void setFileSize(V&& value) { setRare(&RareItemFields::fileSize, std::forward<V>(value)); }
    void setFileIcon(const QImage& value) { setRare(&RareItemFields::fileIcon, value); }
    template <typename V>
    void setTranslation(V&& value) { setRare(&RareItemFields::translation, std::forward<V>(value)); }
    template <typename V>
    void setTranslationTargetLanguage(V&& value)
    {
        setRare(&RareItemFields::translationTargetLanguage, std::forward<V>(value));
    }
    template <typename V>
    void setTranslationSourceLanguage(V&& value)
    {
        setRare(&RareItemFields::translationSourceLanguage, std::forward<V>(value));
    }
    template <typename V>
    void setTranslationError(V&& value) { setRare(&RareItemFields::translationError, std::forward<V>(value)); }
    template <typename V>
    void setTranslationStartedAt(V&& value) { setRare(&RareItemFields::translationStartedAt, std::forward<V>(value)); }
    template <typename V>
    void setTransformInFlightTitle(V&& value)
    {
        setRare(&RareItemFields::transformInFlightTitle, std::forward<V>(value));
    }
    template <typename V>
    void setTransformError(V&& value) { setRare(&RareItemFields::transformError, std::forward<V>(value)); }
    template <typename V>
    void setTransformStartedAt(V&& value) { setRare(&RareItemFields::transformStartedAt, std::forward<V>(value)); }
    template <typename V>
    void setSuggestFirstUseAt(V&& value) { setRare(&RareItemFields::suggestFirstUseAt, std::forward<V>(value)); }
    template <typename V>
    void setSuggestLastUseAt(V&& value) { setRare(&RareItemFields::suggestLastUseAt, std::forward<V>(value)); }

    // Whether the item holds the block of rare fields: what it costs beyond
    // its own size, for tests and measurements.
    bool hasRareFields() const { return bool(m_rare); }

    bool isText() const { return !isImage && !isFile; }
    // Makes searchForm anew from the fields as they are now.
    void foldForSearch();
    // The list image of a row: the picture's thumbnail, or the file icon.
    QImage listThumbnail() const;

    // The marker that translationTargetLanguage holds while a translation runs.
    static QString inFlightMarker() { return QStringLiteral("__in_flight__"); }

    // Builders of the three kinds, with the display fields derived as the
    // history shows them.
    static ClipboardItem makeText(const QString& text);
    static ClipboardItem makeImage(const ImageHandle& image);
    static ClipboardItem makeFile(const QUrl& fileUrl); // reads size and icon from the file system

    // A copy of `item` with the stored record's identity, time, flags,
    // labels, category, translation and re-use counters.
    static ClipboardItem restoreFields(const ClipboardItem& item, const PersistentClipboardItem& record);

    // First 200 user-perceived characters, then trimmed: a part of the
    // text itself where it can be (see ItemText::part).
    static ItemText textPreview(const ItemText& text);
    // "Image — W × H" with both sizes truncated.
    static QString imagePreview(const QSizeF& size);

    friend bool operator==(const ClipboardItem& a, const ClipboardItem& b) { return a.id == b.id; }

private:
    static const RareItemFields& noRareFields();
    const RareItemFields& rare() const { return m_rare ? *m_rare : noRareFields(); }

    static bool isUnset(std::nullopt_t) { return true; }
    template <typename T>
    static bool isUnset(const std::optional<T>& value) { return !value; }
    template <typename T>
    static bool isUnset(const HeapOptional<T>& value) { return !value; }
    static bool isUnset(const QImage& value) { return value.isNull(); }
    static bool isUnset(const HeapImage& value) { return value.isNull(); }
    template <typename V>
    static bool isUnset(const V&) { return false; }

    template <typename Field, typename V>
    void setRare(Field RareItemFields::*field, V&& value)
    {
        if (!m_rare) {
            if (isUnset(value))
                return;
            m_rare.reset(new RareItemFields);
        }
        RareItemFields& fields = *m_rare; // a copy of its own, when shared
        fields.*field = std::forward<V>(value);
        if (isUnset(fields.*field) && fields.allUnset())
            m_rare.reset();
    }

    QSharedDataPointer<RareItemFields> m_rare;
};

// A file name longer than maxLength user-perceived characters becomes
// "image_" or "file_", the date, "_" and 6 hash characters, with the
// original extension; shorter names are returned unchanged.
// The date is today's in local time as `clock` tells it.
QString sanitizedFileName(const QString& name, int maxLength, const Clock& clock = Clock::system());

// The text after the last "/", trailing slashes ignored; a path of
// slashes only stays "/".
QString lastPathComponent(const QString& path);

// The 6-character hash part of a generated name: base 16, lower case, a
// leading "-" when negative, cut to 6 characters.
QString shortHashText(qint64 hash);

// The UUID in the stored form: upper case, without braces.
QString uuidText(const QUuid& id);

} // namespace quorvane
