/*
 * Paints a widget part way through its arrival, from one progress value that an animation writes.
 */
#include "onboarding/RevealEffect.h"

#include <QPainter>

#include <algorithm>

namespace quorvane {

RevealEffect::RevealEffect(Start start, QObject* parent)
    : QGraphicsEffect(parent), m_start(start)
{
}

void RevealEffect::setProgress(qreal progress)
{
    // A spring may overshoot a little; the element settles, never fades past whole.
    if (progress == m_progress)
        return;
    // Kept unclamped, so an overshoot still shows in scale() and offsetY(); opacity() clamps for
    // itself.
    m_progress = progress;
    update();
}

qreal RevealEffect::opacity() const
{
    return std::clamp<qreal>(m_progress, 0, 1);
}

qreal RevealEffect::scale() const
{
    // From a start of 0.92, progress 0.5 gives 0.96 and progress 1 gives exactly 1.
    return m_start.scale + (1 - m_start.scale) * m_progress;
}

qreal RevealEffect::offsetY() const
{
    return m_start.offsetY * (1 - m_progress);
}

void RevealEffect::draw(QPainter* painter)
{
    if (m_progress <= 0)
        return;
    // In place there is nothing to transform, so the source is drawn directly, without the pixmap.
    if (m_progress == 1) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    // The pixmap's size is in device pixels: 200 wide at a ratio of 2 covers 100 logical units.
    const QRectF area(offset, QSizeF(pixmap.size()) / pixmap.devicePixelRatio());
    const QPointF anchor = m_start.scaleFromTop ? QPointF(area.center().x(), area.top()) : area.center();
    painter->save();
    painter->setOpacity(painter->opacity() * opacity());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(0, offsetY());
    // The anchor stays fixed under the scaling.
    painter->translate(anchor);
    painter->scale(scale(), scale());
    painter->translate(-anchor);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

} // namespace quorvane
