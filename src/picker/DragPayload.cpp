/*
 * Turns history items into the files and text of a drag, and those into the formats a drop target
 * reads. forItem() and forItems() both try appendFile() for files and pictures; they differ in
 * what happens when it fails. A picture without a file is written to disk while the payload is
 * built, before mimeData() names it.
 */
#include "picker/DragPayload.h"

#include "store/PerceivedText.h"
#include "store/TemporaryImageFiles.h"

#include <QMimeData>

namespace quorvane {

std::unique_ptr<QMimeData> DragPayload::mimeData() const
{
    auto data = std::make_unique<QMimeData>();
    if (!fileUrls.isEmpty()) {
        data->setUrls(fileUrls);
        QByteArrayList encoded;
        for (const QUrl& url : fileUrls)
            encoded.append(url.toEncoded());
        // Two files give "copy", then one encoded URL per line, with no line feed at the end.
        data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + encoded.join('\n'));
    }
    if (text)
        data->setText(*text);
    return data;
}

DragPayloadBuilder::DragPayloadBuilder(QString tempDir)
    : m_tempDir(std::move(tempDir))
{
}

// Each successful path appends one URL and one picture, a failed one neither, so the two lists
// stay parallel. The picture may be null and still holds its place.
bool DragPayloadBuilder::appendFile(DragPayload& payload, const ClipboardItem& item) const
{
    if (item.isFile && item.fileURL()) {
        payload.fileUrls.append(*item.fileURL());
        payload.filePictures.append(item.fileIcon().isNull() ? item.thumbnail() : item.fileIcon());
        return true;
    }
    if (!item.isImage)
        return false;
    // The full image is scaled down only when the item has no thumbnail yet.
    const QImage picture = item.thumbnail().isNull() && !item.image.isNull() ? item.image.thumbnail() : item.thumbnail();
    if (item.fileURL()) {
        payload.fileUrls.append(*item.fileURL());
        payload.filePictures.append(picture);
        return true;
    }
    // Written now, whatever an earlier drag of the item left there: the
    // file must hold this picture when the drop is read.
    const std::optional<QUrl> written =
        TemporaryImageFiles(m_tempDir, TemporaryImageFiles::Purpose::drag).write(item);
    if (!written)
        return false;
    payload.fileUrls.append(*written);
    payload.filePictures.append(picture);
    return true;
}

DragPayload DragPayloadBuilder::forItem(const ClipboardItem& item) const
{
    DragPayload payload;
    if (appendFile(payload, item))
        return payload;
    if (!item.content.isEmpty())
        payload.text = item.content.toString();
    return payload;
}

// Unlike forItem(), a failed appendFile() has no fallback to the item's text here.
DragPayload DragPayloadBuilder::forItems(const QList<ClipboardItem>& items) const
{
    DragPayload payload;
    QStringList texts;
    for (const ClipboardItem& item : items) {
        if (item.isText())
            texts.append(item.content.toString());
        else
            appendFile(payload, item);
    }
    // Without text items the text stays unset, so isEmpty() holds if no file was added either.
    if (!texts.isEmpty())
        payload.text = texts.join(QLatin1Char('\n'));
    return payload;
}

DragPayload DragPayloadBuilder::forText(const QString& text)
{
    DragPayload payload;
    payload.text = text;
    return payload;
}

// A text of exactly 32 characters comes back unchanged; one of 33 is cut to 32 plus the ellipsis.
QString DragPayloadBuilder::chipText(const QString& text)
{
    if (!PerceivedText::longerThan(text, chipLength))
        return text;
    return PerceivedText::left(text, chipLength) + QChar(0x2026);
}

} // namespace quorvane
