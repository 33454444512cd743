#pragma once

#include "platform/Pasteboard.h"
#include "store/ClipboardItem.h"

#include <QList>
#include <QString>

namespace quorvane {

// Turns history items into the formats written to the clipboard, so that
// another program can paste them.
//
// One item goes back in its own kind: a file as a file list, a picture as
// image/png, a text as plain text with its HTML and RTF forms when it had
// them. Several items are offered in the richest form that holds them all:
// files as a file list, texts joined, pictures as files, and a mix of texts
// with pictures as HTML with the pictures inline.
//
// Pictures offered as files are written as PNG files to the private
// temporary folder; sweepTemporaryFiles() removes them at start and quit.
class PasteboardWriter {
public:
    // Temporary files go to AppPaths::current().tempDir(), looked up at
    // each paste.
    PasteboardWriter() = default;
    explicit PasteboardWriter(QString tempDir);

    PasteboardPayload payloadFor(const ClipboardItem& item) const;
    // Items keep the order given. An empty list yields empty file lists.
    PasteboardPayload payloadFor(const QList<ClipboardItem>& items) const;

    // The item's picture or file is gone, and nothing of it would reach
    // the clipboard: a picture whose picture cannot be read, with no text
    // to give instead; a file that no longer exists.
    static bool lacksItsFile(const ClipboardItem& item);

    // The kind named in the paste log line: "file", "image" or "text" for
    // one item, "multi" for several.
    static QString logType(const ClipboardItem& item);
    static QString logType(const QList<ClipboardItem>& items);

    // Adds `urls` as a file list in both forms file managers read
    // (text/uri-list and x-special/gnome-copied-files).
    static void addFileList(PasteboardPayload& payload, const QList<QUrl>& urls);

    // Removes the PNG files earlier pastes left in `tempDir`.
    static void sweepTemporaryFiles(const QString& tempDir);

    // MIME types written.
    static QString plainTextUtf8Type();   // text/plain;charset=utf-8
    static QString plainTextType();       // text/plain
    static QString htmlType();            // text/html
    static QString rtfType();             // text/rtf
    static QString pngType();             // image/png
    static QString uriListType();         // text/uri-list
    static QString gnomeCopiedFilesType(); // x-special/gnome-copied-files

private:
    QString tempDir() const;

    PasteboardPayload allFiles(const QList<ClipboardItem>& files) const;
    PasteboardPayload allTexts(const QList<ClipboardItem>& texts) const;
    PasteboardPayload allImages(const QList<ClipboardItem>& images) const;
    PasteboardPayload mixedWithoutTexts(const QList<ClipboardItem>& items) const;
    PasteboardPayload mixedWithTexts(const QList<ClipboardItem>& items) const;

    QString m_tempDir; // empty: the application's current temporary folder
};

} // namespace quorvane
