#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace quorvane {

// A rounded panel with a hairline border, as the row's code block, action
// bar, error box and thumbnails draw it. The border lies inside the edge,
// so the panel is exactly its frame in size.
namespace HairlinePanel {

constexpr qreal borderWidth = 0.5;

void paint(QPainter& painter, const QRectF& frame, qreal radius, const QColor& fill, const QColor& stroke);
void paintBorder(QPainter& painter, const QRectF& frame, qreal radius, const QColor& stroke);

} // namespace HairlinePanel

} // namespace quorvane
