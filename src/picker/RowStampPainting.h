#pragma once

#include "picker/RowHoverFades.h"

#include <QPixmap>
#include <QRect>

class QPainter;
class QWidget;

namespace quorvane {

// What the stamps of the list rows share: the offscreen row widget kept
// from screen readers, its picture, and the drawing of a row whose light
// fades in or out while its bar of buttons comes and goes on its own.
namespace RowStampPainting {

// The row is a window of its own that never reaches the screen; a screen
// reader finds the rows in the list, so to it this one is not there, and
// what happens to it as it draws row after row is never told.
void hideFromScreenReaders(QWidget& row);
// A row drawn off screen takes exactly the size of the place it is drawn
// into: as a window of its own, its layout would otherwise keep it at
// least as large as its parts ask, and the part beyond the picture (the
// bottom of its ground and frame) would be cut off.
void takeAnySize(QWidget& row);

// The row as a picture at the painter's resolution. Through a picture:
// rendering straight into the list's painter loses the first row of each
// pass.
QPixmap picture(QWidget& row, const QSize& size, qreal ratio);

// `plain` is the row without the pointer, `lit` the row lit by it, whose
// bar `bar` (a child of the lit row, or null when it has none) is drawn at
// `look.buttons`, grown by `look.buttonScale` about its centre.
void paintFading(QPainter& painter, const QRect& rect, const QPixmap& plain, const QPixmap& lit, QWidget* bar,
                 const RowHoverFades::Look& look);

} // namespace RowStampPainting

} // namespace quorvane
