#pragma once

#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace quorvane {

// The card of the small floating notices: a rounded rectangle in the card
// fill with a faint white edge, lighter at the top, drawn inside its frame.
class GlassCard {
public:
    static constexpr qreal cornerRadius = 12;
    static constexpr qreal borderWidth = 0.5;

    static QPainterPath shape(const QRectF& frame);
    static void paint(QPainter& painter, const QRectF& frame);
};

} // namespace quorvane
