/*
 * Turns a point in a view into the colour of the picture's pixel drawn there. The sampler is built
 * once from a picture, keeping a 32-bit copy and the size in points. Each lookup then goes through
 * imageRect(), so a view that draws in that rectangle picks the pixel it shows.
 */
#include "picker/actions/ColorSampler.h"

#include <cmath>

namespace quorvane {

std::optional<ColorSampler> ColorSampler::make(const QImage& image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    ColorSampler sampler;
    sampler.m_bitmap = image.convertToFormat(QImage::Format_ARGB32);
    if (sampler.m_bitmap.isNull())
        return std::nullopt;
    const qreal ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    sampler.m_points = QSizeF(image.size()) / ratio;
    return sampler;
}

QRectF ColorSampler::imageRect(const QSizeF& viewSize) const
{
    const qreal width = viewSize.width();
    const qreal area = viewSize.height() - stripHeight;
    if (width <= 0 || area <= 0)
        return {};
    // The tighter side decides the scale. 200 x 100 points in a 600 x 500 view have 456 above the
    // strip: the scales are 3 and 4.56, so 3 wins and the picture fills 600 x 300 at (0, 78).
    const qreal scale = std::min(width / m_points.width(), area / m_points.height());
    const QSizeF drawn = m_points * scale;
    return QRectF(QPointF((width - drawn.width()) / 2, (area - drawn.height()) / 2), drawn);
}

std::optional<QColor> ColorSampler::colorAt(const QPointF& point, const QSizeF& viewSize) const
{
    const QRectF rect = imageRect(viewSize);
    if (rect.isEmpty())
        return std::nullopt;
    // Rows count from the top of the picture, as the view's do.
    const double px = std::floor((point.x() - rect.left()) / rect.width() * m_bitmap.width());
    const double py = std::floor((point.y() - rect.top()) / rect.height() * m_bitmap.height());
    // Flooring comes before this test: a point just left of the picture gives -0.2, which floors
    // to -1 and is refused, while a plain int() would make it column 0.
    if (px < 0 || py < 0 || px >= m_bitmap.width() || py >= m_bitmap.height())
        return std::nullopt;
    const QRgb pixel = m_bitmap.pixel(int(px), int(py));
    return QColor(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

QString ColorSampler::toHex(const QColor& color)
{
    const QColor srgb = color.toRgb();
    return QStringLiteral("#%1%2%3")
        .arg(srgb.red(), 2, 16, QLatin1Char('0'))
        .arg(srgb.green(), 2, 16, QLatin1Char('0'))
        .arg(srgb.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace quorvane
