#include "platform/ScaledImageRead.h"

namespace quorvane {

QImage readScaled(QImageReader& reader, const QSize& size)
{
    const QImage::Format stored = reader.imageFormat();
    if (!size.isValid() || size == reader.size())
        return reader.read();
    if (stored != QImage::Format_Mono && stored != QImage::Format_MonoLSB) {
        reader.setScaledSize(size);
        return reader.read();
    }
    QImage whole = reader.read();
    if (whole.isNull())
        return whole;
    // The reader turns the picture upright after reading it.
    const bool turned = reader.autoTransform() && (reader.transformation() & QImageIOHandler::TransformationRotate90);
    const QSize target = turned ? size.transposed() : size;
    // Smooth scaling works on 32-bit pixels: a large picture is first
    // thinned at one bit a pixel to a few times the size asked.
    if (whole.width() > 4 * target.width() && whole.height() > 4 * target.height())
        whole = whole.scaled(target * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return whole.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace quorvane
