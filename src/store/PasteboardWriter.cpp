/*
 * Builds clipboard payloads from history items. A single item gives its file list or its PNG, and
 * falls back to its text forms when it has neither. A list is first split by kind, and the kinds
 * that turn up pick one of five builders; the two mixed builders get the original list instead of
 * the split ones, so that the order across kinds survives. Where pictures are offered as files,
 * building the payload also writes them to the temporary folder, and the payload carries only
 * their URLs, so those files must outlive the call.
 */
#include "store/PasteboardWriter.h"

#include "platform/AppPaths.h"
#include "store/TemporaryImageFiles.h"
#include "store/RtfJoiner.h"

#include <QStringDecoder>
#include <QUrl>
#include <algorithm>

#include <QFileInfo>

namespace quorvane {

namespace {

enum class Kind { Text, Image, File };

// Kinds are tested in this order wherever the kind matters.
Kind kindOf(const ClipboardItem& item)
{
    if (item.isImage)
        return Kind::Image;
    if (item.isFile)
        return Kind::File;
    return Kind::Text;
}

void setPlainText(PasteboardPayload& payload, const QString& text)
{
    payload.setPlainText(text);
}

// text/uri-list lines end in CRLF; the GNOME list names the action first.
void setFileList(PasteboardPayload& payload, const QList<QUrl>& urls)
{
    QByteArray uriList;
    QByteArrayList encoded;
    for (const QUrl& url : urls) {
        encoded.append(url.toEncoded());
        uriList += encoded.last() + "\r\n";
    }
    payload.set(PasteboardWriter::uriListType(), uriList);
    payload.set(PasteboardWriter::gnomeCopiedFilesType(), "copy\n" + encoded.join('\n'));
}

std::optional<QString> decodeUtf8(const QByteArray& data)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(data);
    // When the decoder reports bad bytes, the result is dropped rather than kept with replacement
    // characters, so that allTexts() falls back to the item's plain text.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString joinedContents(const QList<ClipboardItem>& items)
{
    QStringList contents;
    for (const ClipboardItem& item : items)
        contents.append(item.content.toString());
    return contents.join(QLatin1Char('\n'));
}

// "&" goes first, so that the "&" of an entity written here is not escaped
// a second time.
QString escapeAmpersandAndLessThan(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('<'), QLatin1String("&lt;"));
}

QString escapeParagraph(const QString& text)
{
    // The line breaks come last: a <br> written earlier would have its own angle brackets escaped.
    // "a<b\nc" becomes "a&lt;b<br>c".
    return escapeAmpersandAndLessThan(text)
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

QSizeF pointSize(const ClipboardItem& item)
{
    // The size kept with the item wins; the picture's own dimensions serve only when none was
    // kept.
    return item.imageSize() ? *item.imageSize() : QSizeF(item.image.size());
}

} // namespace

PasteboardWriter::PasteboardWriter(QString tempDir) : m_tempDir(std::move(tempDir)) {}

QString PasteboardWriter::plainTextUtf8Type() { return QStringLiteral("text/plain;charset=utf-8"); }
QString PasteboardWriter::plainTextType() { return QStringLiteral("text/plain"); }
QString PasteboardWriter::htmlType() { return QStringLiteral("text/html"); }
QString PasteboardWriter::rtfType() { return QStringLiteral("text/rtf"); }
QString PasteboardWriter::pngType() { return QStringLiteral("image/png"); }
QString PasteboardWriter::uriListType() { return QStringLiteral("text/uri-list"); }
QString PasteboardWriter::gnomeCopiedFilesType() { return QStringLiteral("x-special/gnome-copied-files"); }

QString PasteboardWriter::tempDir() const
{
    return m_tempDir.isEmpty() ? AppPaths::current().tempDir() : m_tempDir;
}

QString PasteboardWriter::logType(const ClipboardItem& item)
{
    if (item.isFile)
        return QStringLiteral("file");
    if (item.isImage)
        return QStringLiteral("image");
    return QStringLiteral("text");
}

QString PasteboardWriter::logType(const QList<ClipboardItem>&) { return QStringLiteral("multi"); }

void PasteboardWriter::addFileList(PasteboardPayload& payload, const QList<QUrl>& urls) { setFileList(payload, urls); }

void PasteboardWriter::sweepTemporaryFiles(const QString& tempDir) { TemporaryImageFiles::sweep(tempDir); }

bool PasteboardWriter::lacksItsFile(const ClipboardItem& item)
{
    // A file item with no URL, or with one that is not local, is not reported as lacking: there is
    // no path to look for.
    if (item.isFile)
        return item.fileURL() && item.fileURL()->isLocalFile() && !QFileInfo::exists(item.fileURL()->toLocalFile());
    if (!item.isImage || !item.content.isEmpty())
        return false;
    if (item.image.isNull())
        return true;
    // Looked at without reading the picture: the paste reads it next.
    const QString path = item.image.filePath();
    // Without a path the encoded bytes are all there is to check; with one, only the file's
    // readability counts, so a damaged but readable picture passes here.
    return path.isEmpty() ? item.image.encoded().isEmpty() : !QFileInfo(path).isReadable();
}

PasteboardPayload PasteboardWriter::payloadFor(const ClipboardItem& item) const
{
    PasteboardPayload payload;
    // The URL is offered without checking that the file still exists; lacksItsFile() is the test
    // for that. A file item without a URL goes on to the text forms below.
    if (item.isFile && item.fileURL()) {
        setFileList(payload, {*item.fileURL()});
        return payload;
    }
    if (item.isImage && !item.image.isNull()) {
        const QByteArray png = item.image.pngData();
        // An empty result means that no PNG could be made; the item then falls through to its text
        // instead of offering an empty image/png.
        if (!png.isEmpty()) {
            payload.set(pngType(), png);
            return payload;
        }
    }
    // A text, or a file or picture that lost its file or picture: its text.
    if (item.htmlData())
        payload.set(htmlType(), *item.htmlData());
    if (item.rtfData())
        payload.set(rtfType(), *item.rtfData());
    setPlainText(payload, item.content.toString());
    return payload;
}

PasteboardPayload PasteboardWriter::payloadFor(const QList<ClipboardItem>& items) const
{
    QList<ClipboardItem> texts, images, files;
    for (const ClipboardItem& item : items) {
        switch (kindOf(item)) {
        case Kind::Text:
            texts.append(item);
            break;
        case Kind::Image:
            images.append(item);
            break;
        case Kind::File:
            files.append(item);
            break;
        }
    }
    // This test comes first because an empty list leaves all three groups empty: it must end in
    // allFiles(), and not in allTexts(), which would offer an empty text.
    if (texts.isEmpty() && images.isEmpty())
        return allFiles(files);
    if (images.isEmpty() && files.isEmpty())
        return allTexts(texts);
    if (texts.isEmpty() && files.isEmpty())
        return allImages(images);
    // At least two kinds are present from here on: pictures with files in this case, texts with
    // either or both of the others in the last one.
    if (texts.isEmpty())
        return mixedWithoutTexts(items);
    return mixedWithTexts(items);
}

PasteboardPayload PasteboardWriter::allFiles(const QList<ClipboardItem>& files) const
{
    QList<QUrl> urls;
    for (const ClipboardItem& item : files)
        if (item.fileURL())
            urls.append(*item.fileURL());
    PasteboardPayload payload;
    setFileList(payload, urls);
    return payload;
}

PasteboardPayload PasteboardWriter::allTexts(const QList<ClipboardItem>& texts) const
{
    PasteboardPayload payload;
    const bool anyHtml = std::any_of(texts.begin(), texts.end(), [](const auto& i) { return i.htmlData().has_value(); });
    const bool anyRtf = std::any_of(texts.begin(), texts.end(), [](const auto& i) { return i.rtfData().has_value(); });

    // One item with HTML is enough to offer the HTML form; items without it, or whose HTML does
    // not decode, join in as escaped paragraphs. "<b>x</b>" followed by the plain text "a<b" gives
    // "<b>x</b>\n<p>a&lt;b</p>".
    if (anyHtml) {
        QStringList pieces;
        for (const ClipboardItem& item : texts) {
            const auto html = item.htmlData() ? decodeUtf8(*item.htmlData()) : std::nullopt;
            pieces.append(html ? *html
                               : QLatin1String("<p>") + escapeAmpersandAndLessThan(item.content.toString()) + QLatin1String("</p>"));
        }
        payload.set(htmlType(), pieces.join(QLatin1Char('\n')).toUtf8());
    }
    if (anyRtf) {
        QList<std::optional<QByteArray>> documents;
        QStringList plainTexts;
        // Both lists gain one entry per item, with std::nullopt for a text without RTF, so that
        // the same index means the same item in each.
        for (const ClipboardItem& item : texts) {
            documents.append(item.rtfData().toOptional());
            plainTexts.append(item.content.toString());
        }
        payload.set(rtfType(), RtfJoiner::join(documents, plainTexts));
    }
    setPlainText(payload, joinedContents(texts));
    return payload;
}

PasteboardPayload PasteboardWriter::allImages(const QList<ClipboardItem>& images) const
{
    const TemporaryImageFiles imageFiles(tempDir());
    QList<QUrl> urls;
    for (const ClipboardItem& item : images) {
        // A picture that already has a file URL is offered as that file, and only the others are
        // written out. One that cannot be written is left out of the list.
        if (item.fileURL())
            urls.append(*item.fileURL());
        else if (const auto url = imageFiles.write(item))
            urls.append(*url);
    }

    PasteboardPayload payload;
    // Counted after the writing: of three pictures, two that fail leave one URL, and the payload
    // then becomes a single image/png instead of a list of one file.
    if (urls.size() >= 2) {
        setFileList(payload, urls);
        return payload;
    }
    // The clipboard holds one picture per type: the first one that has a
    // PNG form stands for them all.
    for (const ClipboardItem& item : images) {
        if (item.image.isNull())
            continue;
        const QByteArray png = item.image.pngData();
        if (!png.isEmpty()) {
            payload.set(pngType(), png);
            break;
        }
    }
    // Still empty when fewer than two URLs were found and no picture has a PNG form.
    return payload;
}

PasteboardPayload PasteboardWriter::mixedWithoutTexts(const QList<ClipboardItem>& items) const
{
    const TemporaryImageFiles imageFiles(tempDir());
    QList<QUrl> urls;
    for (const ClipboardItem& item : items) {
        // The URL is looked at before the kind, so a picture with a file of its own is not written
        // a second time. A file item without a URL adds nothing.
        if (item.fileURL()) {
            urls.append(*item.fileURL());
        } else if (kindOf(item) == Kind::Image) {
            if (const auto url = imageFiles.write(item))
                urls.append(*url);
        }
    }
    PasteboardPayload payload;
    // Unlike allFiles(), this sets no type at all when no URL was found.
    if (!urls.isEmpty())
        setFileList(payload, urls);
    return payload;
}

PasteboardPayload PasteboardWriter::mixedWithTexts(const QList<ClipboardItem>& items) const
{
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>");
    QStringList plainTexts;
    QList<QUrl> fileUrls;
    for (const ClipboardItem& item : items) {
        switch (kindOf(item)) {
        case Kind::Image: {
            const QByteArray png = item.image.isNull() ? QByteArray() : item.image.pngData();
            // This break leaves only the switch: a picture without a PNG form is skipped and the
            // loop goes on with the next item.
            if (png.isEmpty())
                break;
            const QSizeF size = pointSize(item);
            // The cast cuts off the fraction, so a width of 120.8 is written as 120.
            html += QLatin1String("<img src=\"data:image/png;base64,") + QString::fromLatin1(png.toBase64())
                + QLatin1String("\" width=\"") + QString::number(qint64(size.width()))
                + QLatin1String("\" height=\"") + QString::number(qint64(size.height()))
                + QLatin1String("\" /><br>");
            break;
        }
        case Kind::Text:
            // Only the plain content goes in, escaped; the item's own HTML and RTF play no part in
            // a mix.
            html += QLatin1String("<p style=\"margin:0\">") + escapeParagraph(item.content.toString()) + QLatin1String("</p>");
            plainTexts.append(item.content.toString());
            break;
        case Kind::File:
            // Files show up in neither the HTML nor the plain text: they reach the clipboard only
            // through the file list set at the end.
            if (item.fileURL())
                fileUrls.append(*item.fileURL());
            break;
        }
    }
    html += QLatin1String("</body></html>");

    PasteboardPayload payload;
    payload.set(htmlType(), html.toUtf8());
    setPlainText(payload, plainTexts.join(QLatin1Char('\n')));
    if (!fileUrls.isEmpty())
        setFileList(payload, fileUrls);
    return payload;
}

} // namespace quorvane
