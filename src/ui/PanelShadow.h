#pragma once

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPoint>
#include <QRect>

class QPainter;

namespace quorvane {

// The soft shadow under a rounded panel, drawn by the panel's own
// transparent window (where a compositor blends windows): the panel's
// shape in `color`, blurred by `blur` and moved by `offset`. The window
// keeps room() around the panel for it. The blurred picture is made once
// per panel size.
class PanelShadow {
public:
    PanelShadow(qreal cornerRadius, QColor color, int blur, QPoint offset);

    // Room the shadow needs on each side of the panel.
    QMargins room() const;
    // Draws the shadow of a panel at `panel`.
    void paint(QPainter& painter, const QRect& panel);

private:
    QImage shadowFor(const QSize& panel);

    qreal m_radius;
    QColor m_color;
    int m_blur;
    QPoint m_offset;
    QSize m_cachedSize;
    QImage m_cached;
};

} // namespace quorvane
