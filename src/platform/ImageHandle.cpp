#include "platform/ImageHandle.h"

#include "platform/ScaledImageRead.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMutex>
#include <QMutexLocker>
#include <QtEndian>
#include <algorithm>

#include <xxhash.h>

namespace quorvane {

// Everything a handle knows, shared by its copies. The caches fill lazily
// from any thread, so every member is read and written under `mutex`.
struct ImageHandle::Data : QSharedData {
    mutable QMutex mutex;
    QByteArray bytes;   // the encoded picture while it is held in memory
    QString path;       // the file that holds it once file-backed
    QByteArray format;  // as the reader names it: "png", "jpeg", ...
    QSize size;         // as displayed, EXIF orientation applied
    QImage thumb;
    int thumbSide = 0;
    QString thumbPath;  // a stored thumbnail, read when first asked for
    QByteArray digest;
};

ImageHandle::ImageHandle() = default;
ImageHandle::ImageHandle(const ImageHandle& other) = default;
ImageHandle::ImageHandle(ImageHandle&& other) noexcept = default;
ImageHandle& ImageHandle::operator=(const ImageHandle& other) = default;
ImageHandle& ImageHandle::operator=(ImageHandle&& other) noexcept = default;
ImageHandle::~ImageHandle() = default;

namespace {

// Qt refuses to decode pictures above 128 MB of pixels, which an 8K
// screenshot already is: the thumbnail would load and the paste would not.
// The limit fits the pixel budget at 8 bytes a pixel (16-bit colour); it
// holds for formats whose header does not state the size.
constexpr int decodeLimitMiB = int(ImageHandle::maxPixels * 8 / (1 << 20)) + 1;

// The side of the thumbnails stored beside the pictures.
constexpr int storedThumbnailSide = 120;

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

// The header claims more pixels than we ever decode.
bool exceedsBudget(QImageReader& reader)
{
    const QSize size = reader.size();
    return size.isValid() && !ImageHandle::isWithinPixelBudget(size);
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
        if (exceedsBudget(reader))
            return QImage();
        const QSize target = thumbnailSize(size, maxSide);
        QImage image =
            readScaled(reader, target == size ? QSize() : swapsSides(reader) ? target.transposed() : target);
        if (image.isNull())
            return QImage();
        if (image.size() != target)
            image = scaledSmoothly(image, target);
        return image;
    });
}

QImage decodeFull(const QByteArray& bytes, const QString& path)
{
    return withReader(bytes, path, [](QImageReader& reader) {
        if (exceedsBudget(reader))
            return QImage();
        QImage image = reader.read();
        // A header without a size let it through; refused all the same.
        if (!ImageHandle::isWithinPixelBudget(image.size()))
            return QImage();
        return image;
    });
}

QByteArray digestOf(const QImage& decoded)
{
    // An opaque picture decodes as RGB32, which holds the same bytes as
    // ARGB32 (alpha 0xff): hashed as it is, without a 33 MB copy for 4K.
    const bool asIs = decoded.format() == QImage::Format_ARGB32 || decoded.format() == QImage::Format_RGB32;
    const QImage image = asIs ? decoded : decoded.convertToFormat(QImage::Format_ARGB32);
    const std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(), &XXH3_freeState);
    if (!state)
        return {};
    XXH3_128bits_reset(state.get());
    XXH3_128bits_update(state.get(), "ARGB32", 6);
    const quint32 sides[2] = {qToBigEndian(quint32(image.width())), qToBigEndian(quint32(image.height()))};
    XXH3_128bits_update(state.get(), sides, sizeof sides);
    // Line by line: the padding at the end of a scan line is not picture.
    const size_t lineBytes = size_t(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y)
        XXH3_128bits_update(state.get(), image.constScanLine(y), lineBytes);
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(state.get()));
    return QByteArray(reinterpret_cast<const char*>(canonical.digest), sizeof canonical.digest);
}

} // namespace

QSize ImageHandle::thumbnailSizeFor(const QSize& size, int maxSide)
{
    return size.isValid() && !size.isEmpty() ? thumbnailSize(size, maxSide) : QSize();
}

ImageHandle ImageHandle::fromEncoded(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    QExplicitlySharedDataPointer<Data> data(new Data);
    data->bytes = bytes;
    bool tooLarge = false;
    withReader(bytes, QString(), [&](QImageReader& reader) {
        data->format = reader.format();
        data->size = headerSize(reader);
        tooLarge = exceedsBudget(reader);
        return 0;
    });
    if (data->format.isEmpty() || tooLarge)
        return {};
    // The bytes come from another program: decode them once to be sure they
    // are a whole picture. The small copy this yields is the cached thumbnail.
    if (!data->size.isValid()) {
        const QImage full = decodeFull(bytes, QString());
        if (full.isNull())
            return {};
        data->size = full.size();
        data->thumb = scaledSmoothly(full, thumbnailSize(full.size(), 120));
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
    QExplicitlySharedDataPointer<Data> data(new Data);
    data->path = info.absoluteFilePath();
    bool tooLarge = false;
    withReader(QByteArray(), data->path, [&](QImageReader& reader) {
        if (reader.canRead()) {
            data->format = reader.format();
            data->size = headerSize(reader);
            tooLarge = exceedsBudget(reader);
        }
        return 0;
    });
    if (data->format.isEmpty() || tooLarge)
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
    QExplicitlySharedDataPointer<Data> data(new Data);
    data->bytes = encodePng(image);
    if (data->bytes.isEmpty())
        return {};
    data->format = "png";
    data->size = image.size();
    data->thumb = scaledSmoothly(image, thumbnailSize(image.size(), 120));
    data->thumbSide = 120;
    ImageHandle handle;
    handle.d = std::move(data);
    return handle;
}

bool ImageHandle::isWithinPixelBudget(const QSize& size)
{
    return qint64(size.width()) * qint64(size.height()) <= maxPixels;
}

ImageHandle ImageHandle::decodeOnce(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    QExplicitlySharedDataPointer<Data> data(new Data);
    data->bytes = bytes;
    const QImage full = withReader(bytes, QString(), [&](QImageReader& reader) {
        data->format = reader.format();
        if (data->format.isEmpty() || exceedsBudget(reader))
            return QImage();
        return reader.read(); // oriented as displayed: the reader applies EXIF
    });
    // A header that stated no size let the decode through; the budget
    // still holds for what is kept.
    if (full.isNull() || !isWithinPixelBudget(full.size()))
        return {};
    data->size = full.size();
    data->thumb = scaledSmoothly(full, thumbnailSize(full.size(), 120));
    data->thumbSide = 120;
    data->digest = digestOf(full);
    ImageHandle handle;
    handle.d = std::move(data);
    return handle;
}

ImageHandle ImageHandle::inMemoryCopy() const
{
    if (!d)
        return {};
    const QByteArray bytes = encoded();
    if (bytes.isEmpty())
        return {};
    const QByteArray digest = pixelDigest();
    QExplicitlySharedDataPointer<Data> data(new Data);
    {
        QMutexLocker lock(&d->mutex);
        data->format = d->format;
        data->size = d->size;
        data->thumb = d->thumb;
        data->thumbSide = d->thumbSide;
    }
    data->bytes = bytes;
    data->digest = digest;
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

QByteArray ImageHandle::encodePng(const QImage& image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    return writer.write(image) ? out : QByteArray();
}

QByteArray ImageHandle::pngData() const
{
    if (!d)
        return {};
    bool isPng;
    {
        QMutexLocker lock(&d->mutex);
        // A stored picture learns its format from its header when first asked.
        if (d->format.isEmpty() && !d->path.isEmpty())
            d->format = QImageReader::imageFormat(d->path);
        isPng = d->format == "png";
    }
    if (isPng)
        return encoded();
    const QImage image = toImage();
    return image.isNull() ? QByteArray() : encodePng(image);
}

QByteArray ImageHandle::format() const
{
    if (!d)
        return {};
    QMutexLocker lock(&d->mutex);
    return d->format;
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
    if (maxSide == storedThumbnailSide && !d->thumbPath.isEmpty()) {
        QImage stored;
        if (stored.load(d->thumbPath, "png")) {
            d->thumb = stored;
            d->thumbSide = maxSide;
            return stored;
        }
    }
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

std::optional<QByteArray> ImageHandle::knownPixelDigest() const
{
    if (!d)
        return std::nullopt;
    QMutexLocker lock(&d->mutex);
    if (d->digest.isEmpty())
        return std::nullopt;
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

ImageHandle ImageHandle::fromStoredFile(const QString& path, const QSize& size, const QString& thumbnailPath)
{
    if (path.isEmpty())
        return {};
    QExplicitlySharedDataPointer<Data> data(new Data);
    data->path = QFileInfo(path).absoluteFilePath();
    data->thumbPath = thumbnailPath;
    data->size = size;
    if (!data->size.isValid()) {
        withReader(QByteArray(), data->path, [&](QImageReader& reader) {
            data->format = reader.format();
            data->size = headerSize(reader);
            return 0;
        });
    }
    ImageHandle handle;
    handle.d = std::move(data);
    return handle;
}

QImage ImageHandle::thumbnailOfFile(const QString& path, int maxSide)
{
    const QSize size = withReader(QByteArray(), path, [](QImageReader& reader) { return headerSize(reader); });
    if (!size.isValid())
        return {};
    return decodeThumbnail(QByteArray(), path, size, maxSide);
}

QImage ImageHandle::cachedThumbnail(int maxSide) const
{
    if (!d)
        return {};
    QMutexLocker lock(&d->mutex);
    return d->thumbSide == maxSide ? d->thumb : QImage();
}

void ImageHandle::adoptThumbnail(const QImage& thumbnail, int maxSide) const
{
    if (!d || thumbnail.isNull())
        return;
    QMutexLocker lock(&d->mutex);
    d->thumb = thumbnail;
    d->thumbSide = maxSide;
}

bool ImageHandle::loadIntoMemory() const
{
    if (!d)
        return false;
    QString path;
    {
        QMutexLocker lock(&d->mutex);
        if (d->path.isEmpty())
            return true;
        path = d->path;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return false;
    QMutexLocker lock(&d->mutex);
    if (d->format.isEmpty())
        d->format = QImageReader::imageFormat(path);
    d->bytes = bytes;
    d->path.clear();
    return true;
}

} // namespace quorvane
