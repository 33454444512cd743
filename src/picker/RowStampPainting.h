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
// The row paints only when its picture is taken. As a window shown off
// screen it would otherwise repaint itself into a buffer of its own after
// every change of its parts, which nobody sees: each row a stamp builds
// for a new item would be drawn twice, and a burst of new items (pictures
// copied one after another) would keep the event loop busy drawing them.
void paintOnlyWhenStamped(QWidget& row);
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
