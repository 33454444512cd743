/*
 * Builds a table of labelled recipes, each pairing a function that makes one clipboard item with
 * the record keys and the in-memory state expected once that item is saved and loaded. A test
 * walks the table, calls make(), stores the result and compares optionalKeys() of the written JSON
 * object with the expected list. The recipes share one fixed base time, so timestamps do not
 * depend on when a test runs.
 */
#pragma once

// History items with and without the rarely set fields, for the tests of
// what the history file and the backup write and read back. Times are whole
// seconds in UTC, as the backup keeps them.
#include "store/ClipboardItem.h"
#include "store/PersistentClipboardItem.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace quorvane::test {

// The expectations are written by hand, not derived from the item: a stored field added to a
// recipe needs its key in storedKeys too.
struct RareFieldSample {
    const char* what;
    // Each call builds a new item, so a test can change the one it got without altering the table.
    std::function<ClipboardItem()> make;
    // The optional keys its record holds, sorted.
    QStringList storedKeys;
    // Whether the item read back holds the block of rare fields: work in
    // progress is never stored, so an item that held only that comes back
    // without one.
    bool readBackWithRareFields;
};

// Minutes count from 09:30 and may be negative: sampleTime(-120) is 07:30 and sampleTime(10) is
// 09:40 on the same day.
inline QDateTime sampleTime(int minutes)
{
    return QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC).addSecs(minutes * 60);
}

// Sets sourceApp, so "sourceApp" is expected for each sample built here; the file and image
// samples do not come through this function and lack it.
inline ClipboardItem sampleText(const QString& text)
{
    ClipboardItem item = ClipboardItem::makeText(text);
    item.timestamp = sampleTime(0);
    item.sourceApp = QStringLiteral("Editor");
    return item;
}

// `filePath` names an existing file, for the file item.
inline QList<RareFieldSample> rareFieldSamples(const QString& filePath)
{
    return {
        {"plain text", [] { return sampleText(QStringLiteral("plain words")); }, {"sourceApp"}, false},
        {"source context",
         [] {
             ClipboardItem item = sampleText(QStringLiteral("middle"));
             // The title is a plain member with a key of its own; it is the two context setters
             // below that make the item hold the block.
             item.sourceWindowTitle = QStringLiteral("Notes \u2014 Editor");
             item.setSourceContextBefore(QStringLiteral("before "));
             item.setSourceContextAfter(QStringLiteral(" after"));
             return item;
         },
         {"sourceApp", "sourceContextAfter", "sourceContextBefore", "sourceWindowTitle"},
         true},
        {"label",
         [] {
             ClipboardItem item = sampleText(QStringLiteral("labelled"));
             item.setCustomLabel(QStringLiteral("Sch\u00f6n"));
             item.customLabelColor = BoardAccentColor::teal;
             return item;
         },
         {"customLabel", "customLabelColor", "sourceApp"},
         true},
        {"code with its language and rich flavours",
         [] {
             ClipboardItem item = sampleText(QStringLiteral("int main() { return 0; }"));
             // Written to the record even when false, so optionalKeys() leaves it out and it is
             // not among the expected keys.
             item.isCode = true;
             item.setDetectedLanguage(QStringLiteral("cpp"));
             item.category = ItemCategory::code;
             item.setRtfData(QByteArray("{\\rtf1 int main}"));
             item.setHtmlData(QByteArray("<code>int main</code> \xc3\xa9"));
             return item;
         },
         {"category", "detectedLanguage", "htmlBase64", "rtfBase64", "sourceApp"},
         true},
        {"translated",
         [] {
             ClipboardItem item = sampleText(QStringLiteral("guten Tag"));
             item.setTranslation(QStringLiteral("good day"));
             item.setTranslationTargetLanguage(QStringLiteral("en"));
             item.setTranslationSourceLanguage(QStringLiteral("de"));
             return item;
         },
         {"sourceApp", "translation", "translationSourceLanguage", "translationTargetLanguage"},
         true},
        {"work in progress only",
         [] {
             ClipboardItem item = sampleText(QStringLiteral("being worked on"));
             // With the marker as target, neither language is expected in the record, though the
             // finished translation above stores both.
             item.setTranslationTargetLanguage(ClipboardItem::inFlightMarker());
             item.setTranslationSourceLanguage(QStringLiteral("en"));
             item.setTranslationStartedAt(sampleTime(1));
             item.setTransformInFlightTitle(QStringLiteral("Summarizing"));
             item.setTransformStartedAt(sampleTime(1));
             item.setTransformError(QStringLiteral("earlier failure"));
             item.setTranslationError(QStringLiteral("earlier failure"));
             item.setRichPreview(QStringLiteral("being `worked` on"));
             item.setInlineCodeSegments(QStringList{QStringLiteral("worked")});
             return item;
         },
         {"sourceApp"},
         false},
        {"re-used as a suggestion",
         [] {
             ClipboardItem item = sampleText(QStringLiteral("Kind regards"));
             // The count is a plain member; the two dates are what need the block.
             item.suggestUseCount = 3;
             item.setSuggestFirstUseAt(sampleTime(-120));
             item.setSuggestLastUseAt(sampleTime(-5));
             return item;
         },
         {"sourceApp", "suggestFirstUseAt", "suggestLastUseAt", "suggestUseCount"},
         true},
        {"file",
         [filePath] {
             // The path is captured by value because this runs after rareFieldSamples() has
             // returned.
             ClipboardItem item = ClipboardItem::makeFile(QUrl::fromLocalFile(filePath));
             item.timestamp = sampleTime(0);
             return item;
         },
         {"fileName", "filePath", "fileSize"},
         true},
        {"image",
         [] {
             QImage picture(40, 30, QImage::Format_ARGB32);
             // A QImage made from a size starts with uninitialised pixels, so filling it gives the
             // sample defined content.
             picture.fill(Qt::darkCyan);
             ClipboardItem item = ClipboardItem::makeImage(ImageHandle::fromImage(picture));
             item.timestamp = sampleTime(0);
             return item;
         },
         {"imageFileName", "imageHeight", "imageWidth"},
         true},
    };
}

// The optional keys a written record holds, sorted.
inline QStringList optionalKeys(const QJsonObject& record)
{
    // Keys expected in every record, whatever the item holds. A new key that is always written
    // must be added here, or it turns up as optional in every sample.
    static const QStringList required{"id",       "content", "preview",     "timestamp",   "isImage",
                                      "isFile",   "isCode",  "isMerged",    "mergedCount", "isMarkdown"};
    QStringList keys;
    for (const QString& key : record.keys()) {
        if (!required.contains(key))
            keys << key;
    }
    // The caller compares lists in order, so this must match the sorted storedKeys.
    keys.sort();
    return keys;
}

} // namespace quorvane::test
