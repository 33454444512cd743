/*
 * Paints one tinted symbol at the widget's left edge, centred in its height, and asks the layout
 * for a square of the rounded size plus the right margin. A new colour or rotation only repaints,
 * as neither alters the size hint; a new margin goes to the layout instead.
 */
#include "ui/SymbolView.h"

#include "ui/SymbolIcons.h"

#include <QPainter>

#include <cmath>

namespace quorvane {

SymbolView::SymbolView(const QString& icon, const QColor& color, qreal size, int rightPadding, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_color(color)
    , m_size(size)
    , m_rightPadding(rightPadding)
{
    // Clicks go on to the row; a tooltip set on the symbol still shows.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

int SymbolView::symbolPixels() const
{
    // Whole pixels, and at least one: 12.5 gives 13, 0.3 gives 1.
    return std::max(1, int(std::lround(m_size)));
}

void SymbolView::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void SymbolView::setRotation(qreal degrees)
{
    m_rotation = degrees;
    update();
}

void SymbolView::setRightPadding(int padding)
{
    if (padding == m_rightPadding)
        return;
    m_rightPadding = padding;
    updateGeometry();
}

QSize SymbolView::sizeHint() const
{
    return {symbolPixels() + m_rightPadding, symbolPixels()};
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int pixels = symbolPixels();
    const QPixmap symbol =
        SymbolIcons::pixmap(m_icon, QSize(pixels, pixels), m_color, painter.device()->devicePixelRatioF());
    if (symbol.isNull())
        return;
    const qreal y = (height() - pixels) / 2.0;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_rotation != 0) {
        const QPointF centre(pixels / 2.0, y + pixels / 2.0);
        painter.translate(centre);
        painter.rotate(m_rotation);
        painter.translate(-centre);
    }
    // The source rectangle counts device pixels: at ratio 2 a 16 pixel symbol is a 32 pixel pixmap
    // drawn into 16 logical ones.
    painter.drawPixmap(QRectF(0, y, pixels, pixels), symbol, QRectF(symbol.rect()));
}

} // namespace quorvane
