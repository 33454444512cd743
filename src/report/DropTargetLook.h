#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace quorvane {

// The look shared by the screenshot drop card and the add tile: a rounded
// rectangle with a soft top-to-bottom fill and a dashed edge, brighter
// while the pointer is over it and in the accent colour while a drag that
// it would take is over the section.
struct DropTargetLook {
    enum class State { idle, hovered, targeted };

    static State stateFor(bool targeted, bool hovered);
    static void paint(QPainter& painter, const QRectF& rect, State state);
    // The colour of the symbol inside.
    static QColor symbolColor(State state);
};

} // namespace quorvane
