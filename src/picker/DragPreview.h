#pragma once

#include "picker/DragPayload.h"

#include <QPixmap>
#include <QPoint>

namespace quorvane {

// The one picture that follows the pointer during a drag out of the
// picker: the pictures of the files, 64 x 64 each, fanned out by 4 pixels
// per file, and after them, for a text, a small card with the first words
// of the text.
namespace DragPreview {

constexpr int pictureSide = 64;
constexpr int fanStep = 4;
constexpr QSize chipSize{180, 36};

QPixmap compose(const DragPayload& payload, qreal devicePixelRatio = 1.0);
// Where the pointer holds the picture: the middle of the first picture.
QPoint hotSpot();

// The text card alone.
void paintChip(QPainter& painter, const QRectF& rect, const QString& text);

} // namespace DragPreview

} // namespace quorvane
