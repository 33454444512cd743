/*
 * Paints a widget's image with opacity, size and position all derived from one progress value. The
 * setters ignore an unchanged value; a new shift also changes the bounding rectangle, so it is
 * announced through updateBoundingRect() and not update().
 */
#include "ui/TransitionEffect.h"

#include <QPainter>

#include <algorithm>

namespace quorvane {

TransitionEffect::TransitionEffect(QObject* parent)
    : QGraphicsEffect(parent)
{
}

void TransitionEffect::setProgress(qreal progress)
{
    progress = std::clamp<qreal>(progress, 0, 1);
    if (progress == m_progress)
        return;
    m_progress = progress;
    update();
}

void TransitionEffect::setGrows(bool grows)
{
    if (grows == m_grows)
        return;
    m_grows = grows;
    update();
}

void TransitionEffect::setShift(QPointF shift)
{
    if (shift == m_shift)
        return;
    m_shift = shift;
    updateBoundingRect();
}

qreal TransitionEffect::scale() const
{
    // Growing without a shift, progress 0.5 gives 0.96 + 0.04 × 0.5 = 0.98.
    return m_grows && m_shift.isNull() ? startScale + (1 - startScale) * m_progress : 1;
}

QRectF TransitionEffect::boundingRectFor(const QRectF& rect) const
{
    // The whole way the element moves is repainted, not just its place.
    return rect.united(rect.translated(m_shift));
}

void TransitionEffect::draw(QPainter* painter)
{
    if (m_progress <= 0)
        return;
    if (m_progress >= 1) {
        drawSource(painter);
        return;
    }
    QPoint origin;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    // The pixmap's size is in device pixels: 200 at a ratio of 2 covers 100 logical units.
    const QRectF area(origin, QSizeF(pixmap.size()) / pixmap.devicePixelRatio());
    painter->save();
    painter->setOpacity(painter->opacity() * opacity());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(offset());
    // Transforms reach the image last to first: its centre goes to the origin, is scaled there,
    // then goes back, so it grows about its centre and not a corner.
    painter->translate(area.center());
    painter->scale(scale(), scale());
    painter->translate(-area.center());
    painter->drawPixmap(origin, pixmap);
    painter->restore();
}

} // namespace quorvane
