#pragma once

#include <QRectF>

class QPainter;

namespace quorvane {

// The mark of something done: a white checkmark on a disc of the success
// colour, the checkmark three fifths of the disc.
class CheckDisc {
public:
    static void paint(QPainter& painter, const QRectF& disc);
};

} // namespace quorvane
