#pragma once

#include "store/BoardAccentColor.h"
#include "store/HeapImage.h"
#include "store/HeapOptional.h"
#include "platform/Clock.h"
#include "platform/ImageHandle.h"
#include "store/ItemCategory.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <memory>
#include <optional>

namespace quorvane {

class ItemSearchForm;
struct PersistentClipboardItem;

// One entry of the clipboard history, held and passed by value. Two items
// are equal exactly when their ids are.
//
// Kinds, tested in this order: image (isImage), file (isFile), text.
struct ClipboardItem {
    // Fields most items leave unset are HeapOptional or HeapImage: a
    // history holds tens of thousands of items, and each empty one costs a
    // pointer, not the width of its value.
    QUuid id = QUuid::createUuid();
    QString content;                       // text; a file's path; "" for an image
    QString preview;                       // one-line display text
    QDateTime timestamp = QDateTime::currentDateTimeUtc();
    std::optional<QString> sourceApp;      // never changed after construction
    std::optional<QString> sourceWindowTitle;
    HeapOptional<QString> sourceContextBefore;
    HeapOptional<QString> sourceContextAfter;
    HeapOptional<QString> customLabel;
    std::optional<BoardAccentColor> customLabelColor;
    std::optional<ItemCategory> category;
    bool isImage = false;
    bool isMerged = false;
    bool isCode = false;
    bool isMarkdown = false;
    bool isFile = false;
    int mergedCount = 0;
    int suggestUseCount = 0;
    ImageHandle image;                     // full picture, encoded; decoded on demand
    HeapImage thumbnail;                   // image: image.thumbnail() (shared, no copy); file: the file icon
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
    std::shared_ptr<const ItemSearchForm> searchForm;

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

    // First 200 user-perceived characters, then trimmed.
    static QString textPreview(const QString& text);
    // "Image — W × H" with both sizes truncated.
    static QString imagePreview(const QSizeF& size);

    friend bool operator==(const ClipboardItem& a, const ClipboardItem& b) { return a.id == b.id; }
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
