/*
 * Computes a position from plain rectangles, first choosing a spot and then clamping it into the
 * free area.
 */
#include "onboarding/HintPlacement.h"

#include <algorithm>

namespace quorvane {

QPoint HintPlacement::topLeft(const std::optional<QRect>& anchor, const QRect& screen, const QRect& available,
                              const QSize& hint)
{
    QPoint at;
    if (anchor && anchor->isValid()) {
        at.setX(anchor->center().x() - hint.width() / 2);
        const bool lowerHalf = anchor->center().y() > screen.center().y();
        // QRect::bottom() is the last row inside the icon, hence the + 1: an icon covering rows 0
        // to 23 puts the hint at 23 + 1 + 6 = 30.
        at.setY(lowerHalf ? anchor->top() - gap - hint.height() : anchor->bottom() + 1 + gap);
    } else {
        at = QPoint(available.right() + 1 - cornerRight - hint.width(), available.top() + cornerTop);
    }
    // Kept on screen; a hint wider than the area starts at its left edge.
    at.setX(std::max(available.left(), std::min(at.x(), available.right() + 1 - hint.width())));
    at.setY(std::max(available.top(), std::min(at.y(), available.bottom() + 1 - hint.height())));
    return at;
}

} // namespace quorvane
