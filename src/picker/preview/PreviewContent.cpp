/*
 * Turns a path, or a text already in memory, into what the preview shows. Loading tries a picture
 * first, then a text, and falls back to the plain file kind, so a failed read still leaves a name
 * to show and, for a regular file, a size.
 */
#include "picker/preview/PreviewContent.h"

#include "platform/ImageHandle.h"
#include "platform/ScaledImageRead.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStringDecoder>

namespace quorvane {

namespace {

// The length of `text` in UTF-8, counted without making the bytes.
qint64 utf8Size(QStringView text)
{
    // Per UTF-16 unit: "é" adds 2, "€" adds 3, and an emoji made of two surrogates adds 2 + 2 = 4.
    qint64 size = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // A surrogate pair makes four bytes, two for each half.
        size += u < 0x80 ? 1 : u < 0x800 ? 2 : c.isSurrogate() ? 2 : 3;
    }
    return size;
}

} // namespace

PreviewContent PreviewContent::ofText(const QString& path, const QString& text)
{
    PreviewContent content;
    content.kind = Kind::text;
    content.path = path;
    content.name = QFileInfo(path).fileName();
    // The limit counts UTF-16 units here, not bytes; the size below is still that of the whole
    // text.
    content.text = text.size() > maxTextBytes ? text.left(maxTextBytes) : text;
    content.truncated = text.size() > maxTextBytes;
    content.size = utf8Size(text);
    return content;
}

PreviewContent PreviewContent::load(const QString& path, const QSize& fitInto)
{
    PreviewContent content;
    content.path = path;
    const QFileInfo info(path);
    content.name = info.fileName();
    if (info.isFile())
        content.size = info.size();
    if (!info.isFile())
        return content;

    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (reader.canRead()) {
        const QSize full = reader.size();
        // The size is checked before the pixels are read, so a picture over the budget is not
        // decoded here.
        if (full.isValid() && ImageHandle::isWithinPixelBudget(full)) {
            const bool larger = fitInto.isValid() && (full.width() > fitInto.width() || full.height() > fitInto.height());
            // An empty size asks for no scaling. A 4000×3000 picture for a 1000×1000 area is read
            // at 1000×750.
            const QImage image = readScaled(reader, larger ? full.scaled(fitInto, Qt::KeepAspectRatio) : QSize());
            if (!image.isNull()) {
                content.kind = Kind::image;
                content.image = image;
                return content;
            }
        }
    }

    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    if (type.inherits(QStringLiteral("text/plain"))) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.read(maxTextBytes);
            content.truncated = !file.atEnd();
            // Invalid bytes show as replacement characters, never as a failure.
            QStringDecoder decode(QStringDecoder::Utf8);
            content.text = decode(bytes);
            content.kind = Kind::text;
        }
    }
    return content;
}

} // namespace quorvane
