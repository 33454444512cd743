/*
 * Makes a smaller or larger copy of a picture, computing its size in points first and in pixels
 * second, so that a dense picture stays dense.
 */
#include "picker/actions/ImageResizer.h"

#include "picker/rows/ItemRowModel.h"
#include "platform/ScaledImageRead.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

QSize ImageResizer::scaledSize(const QSizeF& size, qreal scale)
{
    return {std::max(1, int(std::trunc(size.width() * scale))), std::max(1, int(std::trunc(size.height() * scale)))};
}

QImage ImageResizer::resized(const QImage& image, qreal scale)
{
    if (image.isNull())
        return {};
    const qreal ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    // Scaled in points, drawn in as many pixels as the source has a point.
    const QSize points = scaledSize(QSizeF(image.size()) / ratio, scale);
    // 803 x 601 pixels at ratio 2 are 401.5 x 300.5 points; half of that truncates to 200 x 150
    // points, drawn as 400 x 300 pixels.
    QImage out =
        scaledSmoothly(image, QSize(int(std::lround(points.width() * ratio)), int(std::lround(points.height() * ratio))));
    out.setDevicePixelRatio(ratio);
    return out;
}

QString ImageResizer::dimensionsText(const QSizeF& size)
{
    return ItemRowModel::dimensionsText(size);
}

} // namespace quorvane
