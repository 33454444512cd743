#pragma once

#include "store/BoardAccentColor.h"
#include "store/ClipboardItem.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace quorvane {

// How the file that holds the records writes its dates.
enum class DateStyle {
    // JSON number: seconds (with fraction) since 2001-01-01 00:00:00 UTC.
    // "history.json" uses it.
    ReferenceSeconds,
    // JSON string: "2025-03-01T09:30:00Z", UTC, whole seconds. The history
    // backup uses it; a date with a fraction does not read.
    Iso8601,
};

// The stored form of one history item: what cannot be rebuilt, without
// work in progress. One JSON object per record; the keys are the member
// names. Ten keys are required; optional ones are left out when absent,
// and a JSON null reads as absent.
class TextPacker;

struct PersistentClipboardItem {
    QUuid id;
    // Empty when the text lies in a file of its own (contentFileName).
    QString content;
    QString preview;
    QDateTime timestamp;
    std::optional<QString> sourceApp;
    bool isImage = false;
    bool isFile = false;
    bool isCode = false;
    bool isMerged = false;
    int mergedCount = 0;
    bool isMarkdown = false;
    std::optional<QString> detectedLanguage;
    std::optional<QString> filePath;
    std::optional<QString> fileName;
    std::optional<qint64> fileSize;
    std::optional<double> imageWidth;
    std::optional<double> imageHeight;
    std::optional<QString> imageFileName;
    std::optional<QString> rtfBase64;
    std::optional<QString> htmlBase64;
    std::optional<QString> category; // raw value; an unknown one reads as no category
    std::optional<QString> translation;
    std::optional<QString> translationTargetLanguage;
    std::optional<QString> translationSourceLanguage;
    std::optional<QString> sourceWindowTitle;
    std::optional<QString> sourceContextBefore;
    std::optional<QString> sourceContextAfter;
    std::optional<QString> customLabel;
    std::optional<BoardAccentColor> customLabelColor;
    std::optional<int> suggestUseCount;
    std::optional<QDateTime> suggestFirstUseAt;
    std::optional<QDateTime> suggestLastUseAt;
    // The history file's own: the file beside it that holds a long text
    // (HistoryTexts), named instead of the text.
    std::optional<QString> contentFileName;

    // Flavours longer than this stay out of the record (the item keeps them
    // in memory), which bounds the size of a record.
    static constexpr qsizetype maxFlavourBytes = 524288;

    // The record of an item; the caller names the item's image file, and
    // the file that holds its text when it lies in one (the text is then
    // left out).
    static PersistentClipboardItem fromItem(const ClipboardItem& item, const std::optional<QString>& imageFileName,
                                            const std::optional<QString>& contentFileName = std::nullopt);

    QJsonObject toJson(DateStyle dates) const;
    // Nothing when a required key is missing, a value has the wrong JSON
    // type, the id is not a UUID or the label colour is not one of the
    // eight names. `error` then says which key, never its value.
    static std::optional<PersistentClipboardItem> fromJson(const QJsonObject& object, DateStyle dates,
                                                           QString* error = nullptr);

    // Rebuilds the item, taking its picture from `imageDir`. Nothing when
    // the image or file is gone or the picture does not decode. Reads files
    // only; safe on any thread. A text's content goes into `packer` when
    // one is given (many items read together).
    std::optional<ClipboardItem> toClipboardItem(const QString& imageDir, TextPacker* packer = nullptr) const;

    // A file record's file: named by an absolute path, and there now.
    bool hasExistingFile() const;

    // The image file's name as it may be used in the images folder: the
    // last path component of "imageFileName"; none when that is missing,
    // empty, "." or "..".
    std::optional<QString> usableImageFileName() const;
    // An image record rebuilt around a picture the caller found for it.
    // Takes the handle's cached thumbnail and never decodes, so that the
    // history file can load its own pictures on trust.
    ClipboardItem toImageItem(const ImageHandle& image) const;
};

} // namespace quorvane
