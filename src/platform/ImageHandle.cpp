#include "platform/ImageHandle.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMutex>
#include <QMutexLocker>
#include <QtEndian>
#include <algorithm>

namespace quorvane {

// Everything a handle knows, shared by its copies. The caches fill lazily
// from any thread, so every member is read and written under `mutex`.
struct ImageHandle::Data {
    mutable QMutex mutex;
    QByteArray bytes;   // the encoded picture while it is held in memory
    QString path;       // the file that holds it once file-backed
    QByteArray format;  // as the reader names it: "png", "jpeg", ...
    QSize size;         // as displayed, EXIF orientation applied
    QImage thumb;
    int thumbSide = 0;
    QByteArray digest;
};

namespace {

// Qt refuses to decode pictures above 128 MB of pixels, which an 8K
// screenshot already is: the thumbnail would load and the paste would not.
// Full decodes are short-lived, so a larger limit is safe.
constexpr int decodeLimitMiB = 1024;

void configure(QImageReader& reader)
{
    reader.setAutoTransform(true);
    reader.setAllocationLimit(decodeLimitMiB);
}

// Runs f on a reader over the handle's picture, wherever it is held.
template <typename F>
auto withReader(const QByteArray& bytes, const QString& path, F&& f)
{
    if (!path.isEmpty()) {
        QImageReader reader(path);
        configure(reader);
        return f(reader);
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    configure(reader);
    return f(reader);
}

bool swapsSides(const QImageReader& reader)
{
    return reader.transformation() & QImageIOHandler::TransformationRotate90;
}

// The picture's displayed size from its header, without decoding pixels.
QSize headerSize(QImageReader& reader)
{
    const QSize raw = reader.size();
    if (!raw.isValid())
        return {};
    return swapsSides(reader) ? raw.transposed() : raw;
}

QSize thumbnailSize(const QSize& size, int maxSide)
{
    const double factor = std::min({double(maxSide) / size.width(), double(maxSide) / size.height(), 1.0});
    return QSize(std::max(1, qRound(size.width() * factor)), std::max(1, qRound(size.height() * factor)));
}

// Decodes straight into the small size where the format allows it, so a
// large picture never needs to stay in memory as pixels.
QImage decodeThumbnail(const QByteArray& bytes, const QString& path, const QSize& size, int maxSide)
{
    return withReader(bytes, path, [&](QImageReader& reader) {
        const QSize target = thumbnailSize(size, maxSide);
        if (target != size)
            reader.setScaledSize(swapsSides(reader) ? target.transposed() : target);
        QImage image = reader.read();
        if (image.isNull())
            return QImage();
        if (image.size() != target)
            image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return image;
    });
}

QImage decodeFull(const QByteArray& bytes, const QString& path)
{
    return withReader(bytes, path, [](QImageReader& reader) { return reader.read(); });
}

QByteArray encodePng(const QImage& image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return {};
    return out;
}

QByteArray digestOf(const QImage& decoded)
{
    const QImage image = decoded.convertToFormat(QImage::Format_ARGB32);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView("ARGB32"));
    const quint32 sides[2] = {qToBigEndian(quint32(image.width())), qToBigEndian(quint32(image.height()))};
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(sides), sizeof sides));
    // Line by line: the padding at the end of a scan line is not picture.
    const qsizetype lineBytes = qsizetype(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)), lineBytes));
    return hash.result();
}

} // namespace

ImageHandle ImageHandle::fromEncoded(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    auto data = std::make_shared<Data>();
    data->bytes = bytes;
    withReader(bytes, QString(), [&](QImageReader& reader) {
        data->format = reader.format();
        data->size = headerSize(reader);
        return 0;
    });
    if (data->format.isEmpty())
        return {};
    // The bytes come from another program: decode them once to be sure they
    // are a whole picture. The small copy this yields is the cached thumbnail.
    if (!data->size.isValid()) {
        const QImage full = decodeFull(bytes, QString());
        if (full.isNull())
            return {};
        data->size = full.size();
        data->thumb = full.scaled(thumbnailSize(full.size(), 120), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        data->thumb = decodeThumbnail(bytes, QString(), data->size, 120);
    }
    if (data->thumb.isNull())
        return {};
    data->thumbSide = 120;
    ImageHandle handle;
    handle.d = std::move(data);
    return handle;
}

ImageHandle ImageHandle::fromFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return {};
    auto data = std::make_shared<Data>();
    data->path = info.absoluteFilePath();
    withReader(QByteArray(), data->path, [&](QImageReader& reader) {
        if (reader.canRead()) {
            data->format = reader.format();
            data->size = headerSize(reader);
        }
        return 0;
    });
    if (data->format.isEmpty())
        return {};
    if (!data->size.isValid()) {
        // A format whose header does not state the size: learn it by decoding.
        const QImage full = decodeFull(QByteArray(), data->path);
        if (full.isNull())
            return {};
        data->size = full.size();
    }
    ImageHandle handle;
    handle.d = std::move(data);
    return handle;
}

ImageHandle ImageHandle::fromImage(const QImage& image)
{
    if (image.isNull())
        return {};
    auto data = std::make_shared<Data>();
    data->bytes = encodePng(image);
    if (data->bytes.isEmpty())
        return {};
    data->format = "png";
    data->size = image.size();
    data->thumb = image.scaled(thumbnailSize(image.size(), 120), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    data->thumbSide = 120;
    ImageHandle handle;
    handle.d = std::move(data);
    return handle;
}

QSize ImageHandle::size() const
{
    if (!d)
        return {};
    QMutexLocker lock(&d->mutex);
    return d->size;
}

QImage ImageHandle::toImage() const
{
    if (!d)
        return {};
    QByteArray bytes;
    QString path;
    {
        QMutexLocker lock(&d->mutex);
        bytes = d->bytes;
        path = d->path;
    }
    return decodeFull(bytes, path);
}

QByteArray ImageHandle::encoded() const
{
    if (!d)
        return {};
    QString path;
    {
        QMutexLocker lock(&d->mutex);
        if (d->path.isEmpty())
            return d->bytes;
        path = d->path;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray ImageHandle::pngData() const
{
    if (!d)
        return {};
    bool isPng;
    {
        QMutexLocker lock(&d->mutex);
        isPng = d->format == "png";
    }
    if (isPng)
        return encoded();
    const QImage image = toImage();
    return image.isNull() ? QByteArray() : encodePng(image);
}

QString ImageHandle::filePath() const
{
    if (!d)
        return {};
    QMutexLocker lock(&d->mutex);
    return d->path;
}

QImage ImageHandle::thumbnail(int maxSide) const
{
    if (!d || maxSide <= 0)
        return {};
    // Held while decoding so that two threads asking at once decode once.
    QMutexLocker lock(&d->mutex);
    if (d->thumbSide == maxSide)
        return d->thumb;
    QImage thumb = decodeThumbnail(d->bytes, d->path, d->size, maxSide);
    if (!thumb.isNull()) {
        d->thumb = thumb;
        d->thumbSide = maxSide;
    }
    return thumb;
}

QByteArray ImageHandle::pixelDigest() const
{
    if (!d)
        return {};
    QMutexLocker lock(&d->mutex);
    if (d->digest.isEmpty()) {
        const QImage image = decodeFull(d->bytes, d->path);
        if (!image.isNull())
            d->digest = digestOf(image);
    }
    return d->digest;
}

void ImageHandle::adoptFile(const QString& path) const
{
    if (!d)
        return;
    QMutexLocker lock(&d->mutex);
    d->path = QFileInfo(path).absoluteFilePath();
    d->bytes.clear();
    d->format = QImageReader::imageFormat(d->path);
}

bool ImageHandle::holdInMemory() const
{
    if (!d)
        return false;
    QMutexLocker lock(&d->mutex);
    if (d->path.isEmpty())
        return true;
    QFile file(d->path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return false;
    d->bytes = bytes;
    d->path.clear();
    return true;
}

} // namespace quorvane
