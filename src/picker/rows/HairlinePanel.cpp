/*
 * Fills a rounded rectangle and strokes a thin border over the edge of the fill.
 */
#include "picker/rows/HairlinePanel.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvane::HairlinePanel {

void paint(QPainter& painter, const QRectF& frame, qreal radius, const QColor& fill, const QColor& stroke)
{
    QPainterPath panel;
    panel.addRoundedRect(frame, radius, radius);
    painter.fillPath(panel, fill);
    paintBorder(painter, frame, radius, stroke);
}

void paintBorder(QPainter& painter, const QRectF& frame, qreal radius, const QColor& stroke)
{
    // A pen straddles its path, so the path moves in by half the width, 0.25, and the radius
    // shrinks with it; the stroke then ends at the frame.
    constexpr qreal half = borderWidth / 2;
    painter.save();
    painter.setPen(QPen(stroke, borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame.adjusted(half, half, -half, -half), radius - half, radius - half);
    painter.restore();
}

} // namespace quorvane::HairlinePanel
