#pragma once

#include "ui/Theme.h"

#include <QPainter>
#include <QWidget>

namespace quorvane {

// Whether to draw a control's focus ring: it has the keyboard, and the
// keyboard moved it there (as the platform styles decide).
inline bool showsFocusRing(const QWidget* widget)
{
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

// The ring of such a control, drawn inside `frame` in the accent colour,
// with corners of `radius`.
inline void paintFocusRing(QPainter& painter, const QRectF& frame, qreal radius)
{
    constexpr qreal pen = 1.5;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1);
    painter.setPen(QPen(Theme::accent(), pen));
    painter.setBrush(Qt::NoBrush);
    const QRectF ring = frame.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    painter.drawRoundedRect(ring, std::min(radius, ring.height() / 2), std::min(radius, ring.height() / 2));
    painter.restore();
}

} // namespace quorvane
