#pragma once

#include "store/ClipboardItem.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QMimeData;

namespace quorvane {

// What a drag out of the picker hands to the program it is dropped on:
// files (pictures as PNG files) in the order of their items, then the
// texts joined with line feeds.
struct DragPayload {
    QList<QUrl> fileUrls;
    // The picture the drag shows for each file, in the same order; null
    // where there is none.
    QList<QImage> filePictures;
    std::optional<QString> text;

    bool isEmpty() const { return fileUrls.isEmpty() && !text; }

    // text/plain for the text; text/uri-list and the GNOME file list
    // ("copy" first) for the files.
    std::unique_ptr<QMimeData> mimeData() const;
};

// Builds the payloads of the picker's drags. A picture without a file of
// its own is written as "Quorvane_drag_<UUID>.png" into the private
// temporary folder; a picture whose file could not be written is never
// offered, so no program is handed the name of a file that is not there.
class DragPayloadBuilder {
public:
    explicit DragPayloadBuilder(QString tempDir);

    // One history row dragged alone: a file as its file, a picture as its
    // file or as a PNG written now, anything else (a picture whose PNG
    // could not be written included) as its text. Empty when that text is
    // empty too.
    DragPayload forItem(const ClipboardItem& item) const;
    // Several items dragged together: the files and pictures first, in
    // their order, then the texts joined. Pictures that cannot be written
    // and files without a file are left out.
    DragPayload forItems(const QList<ClipboardItem>& items) const;
    static DragPayload forText(const QString& text);

    // The words the drag's text chip shows: the first 32 characters,
    // followed by "…" when there are more.
    static QString chipText(const QString& text);
    static constexpr int chipLength = 32;

private:
    // The file entry of a file or picture item, when it can have one.
    bool appendFile(DragPayload& payload, const ClipboardItem& item) const;

    QString m_tempDir;
};

} // namespace quorvane
