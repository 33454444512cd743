#include "platform/ScaledImageRead.h"

namespace quorvane {

namespace {

bool isPaletted(QImage::Format format)
{
    return format == QImage::Format_Mono || format == QImage::Format_MonoLSB || format == QImage::Format_Indexed8;
}

} // namespace

QImage readScaled(QImageReader& reader, const QSize& size)
{
    const QImage::Format stored = reader.imageFormat();
    if (!size.isValid() || size == reader.size())
        return reader.read();
    if (stored != QImage::Format_Mono && stored != QImage::Format_MonoLSB) {
        reader.setScaledSize(size);
        return reader.read();
    }
    const QImage whole = reader.read();
    if (whole.isNull())
        return whole;
    // The reader turns the picture upright after reading it.
    const bool turned = reader.autoTransform() && (reader.transformation() & QImageIOHandler::TransformationRotate90);
    return scaledSmoothly(whole, turned ? size.transposed() : size);
}

QImage scaledSmoothly(const QImage& image, const QSize& size, Qt::AspectRatioMode mode)
{
    if (image.isNull() || size.isEmpty())
        return {};
    const QSize target = image.size().scaled(size, mode);
    if (target == image.size())
        return image;
    if (!isPaletted(image.format()))
        return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage source = image;
    // Smooth scaling works on 32-bit pixels: a large picture is first
    // thinned in its own pixels to a few times the size asked.
    if (source.width() > 4 * target.width() && source.height() > 4 * target.height())
        source = source.scaled(target * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage::Format full = source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QImage out = source.convertToFormat(full).scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}

} // namespace quorvane
