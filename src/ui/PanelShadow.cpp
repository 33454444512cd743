/*
 * Paints a blurred, tinted copy of a rounded rectangle beneath a panel. paint() gets the picture
 * from shadowFor(), which draws the shape in black, takes only its alpha, blurs that with
 * boxBlur() along rows and columns in turn, and then puts the colour in. The picture is larger
 * than the panel by the blur on each side, and paint() moves it back by the same amount. The last
 * picture is kept, so painting again at the same size costs a single drawImage().
 */
#include "ui/PanelShadow.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <vector>

namespace quorvane {

namespace {

// One pass of a box blur of `radius` along rows (or columns) of an 8-bit
// alpha plane; three passes come close to a Gaussian.
void boxBlur(std::vector<int>& plane, int width, int height, int radius, bool alongRows)
{
    const int lines = alongRows ? height : width;
    const int length = alongRows ? width : height;
    const int window = 2 * radius + 1;
    std::vector<int> line(length);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> int& { return alongRows ? plane[l * width + i] : plane[i * width + l]; };
        // Works from a copy, because at() overwrites the plane while the running sum still needs
        // the unblurred values.
        for (int i = 0; i < length; ++i)
            line[i] = at(i);
        int sum = 0;
        // Positions past either end repeat the edge pixel, so the sum has exactly `window` terms
        // everywhere.
        for (int i = -radius; i <= radius; ++i)
            sum += line[std::clamp(i, 0, length - 1)];
        for (int i = 0; i < length; ++i) {
            at(i) = sum / window;
            // Slides the window by one: with a radius of 2, going from i = 5 to 6 adds line[8] and
            // drops line[3]. The cost per pixel therefore does not grow with the radius.
            sum += line[std::clamp(i + radius + 1, 0, length - 1)] - line[std::clamp(i - radius, 0, length - 1)];
        }
    }
}

} // namespace

PanelShadow::PanelShadow(qreal cornerRadius, QColor color, int blur, QPoint offset)
    : m_radius(cornerRadius)
    , m_color(color)
    , m_blur(std::max(blur, 0))
    , m_offset(offset)
{
}

QMargins PanelShadow::room() const
{
    // The offset takes room from one side and gives it to the other: a blur of 20 moved by (0, 8)
    // needs 20 left, 12 above, 20 right and 28 below.
    return QMargins(std::max(0, m_blur - m_offset.x()), std::max(0, m_blur - m_offset.y()),
                    std::max(0, m_blur + m_offset.x()), std::max(0, m_blur + m_offset.y()));
}

QImage PanelShadow::shadowFor(const QSize& panel)
{
    // The size is enough as a key, since the radius, colour and blur are set only in the
    // constructor.
    if (panel == m_cachedSize && !m_cached.isNull())
        return m_cached;
    // The shape, with room for the blur on every side.
    const QSize size = panel + QSize(2 * m_blur, 2 * m_blur);
    QImage shape(size, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(m_blur, m_blur), QSizeF(panel)), m_radius, m_radius);
        painter.fillPath(path, Qt::black);
    }
    std::vector<int> alpha(size_t(size.width()) * size.height());
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            alpha[size_t(y) * size.width() + x] = qAlpha(shape.pixel(x, y));
    // Three boxes of half-width b spread like a Gaussian of about b: a
    // blur radius of r, like one of about r / 2.
    const int box = std::max(1, m_blur / 2);
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(alpha, size.width(), size.height(), box, true);
        boxBlur(alpha, size.width(), size.height(), box, false);
    }
    QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // The colour's own alpha scales the coverage: 128 with a colour alpha of 100 gives 50.
            const int a = alpha[size_t(y) * size.width() + x] * m_color.alpha() / 255;
            line[x] = qPremultiply(qRgba(m_color.red(), m_color.green(), m_color.blue(), a));
        }
    }
    m_cachedSize = panel;
    m_cached = shadow;
    return shadow;
}

void PanelShadow::paint(QPainter& painter, const QRect& panel)
{
    if (panel.isEmpty())
        return;
    painter.drawImage(panel.topLeft() + m_offset - QPoint(m_blur, m_blur), shadowFor(panel.size()));
}

} // namespace quorvane
