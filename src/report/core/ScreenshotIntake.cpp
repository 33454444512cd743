/*
 * Applies one size rule on two paths: a file is scaled while it is decoded, and its result then
 * goes through the path for image objects, which turns away empty images and passes a fitting one
 * on as it is.
 */
#include "report/core/ScreenshotIntake.h"

#include "platform/ScaledImageRead.h"

#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

QSize reducedSize(const QSize& size)
{
    // A 3200 x 900 picture gives 0.5 and becomes 1600 x 450; a 4000 x 1 strip gives 0.4, and its
    // height, floored to 0, is raised to 1.
    const double factor = double(ScreenshotIntake::maxDimension) / std::max(size.width(), size.height());
    if (factor >= 1)
        return size;
    return QSize(std::max(1, int(std::floor(size.width() * factor))),
                 std::max(1, int(std::floor(size.height() * factor))));
}

} // namespace

std::optional<QImage> ScreenshotIntake::fromFile(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Reduced while decoding where the format allows it. The bound is the
    // same whichever way the picture is turned.
    const QSize stored = reader.size();
    QImage image = readScaled(reader, stored.isValid() ? reducedSize(stored) : QSize());
    if (image.isNull())
        return std::nullopt;
    // Still reduces a picture whose size the reader could not tell beforehand.
    return fromImage(image);
}

std::optional<QImage> ScreenshotIntake::fromImage(const QImage& image)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return std::nullopt;
    const QSize target = reducedSize(image.size());
    if (target == image.size())
        return image;
    return scaledSmoothly(image, target);
}

} // namespace quorvane
