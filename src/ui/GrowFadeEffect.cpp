/*
 * Draws the source through a pixmap only while progress is between 0 and 1; at either end it draws
 * nothing or the source itself. Setters ask for a redraw only on a real change.
 */
#include "ui/GrowFadeEffect.h"

#include <QPainter>

#include <algorithm>

namespace quorvane {

GrowFadeEffect::GrowFadeEffect(QObject* parent)
    : QGraphicsEffect(parent)
{
}

void GrowFadeEffect::setProgress(qreal progress)
{
    progress = std::clamp<qreal>(progress, 0, 1);
    if (progress == m_progress)
        return;
    m_progress = progress;
    update();
}

void GrowFadeEffect::setGrows(bool grows)
{
    if (grows == m_grows)
        return;
    m_grows = grows;
    update();
}

qreal GrowFadeEffect::scale() const
{
    // Halfway through growing this is 0.96 + 0.04 * 0.5 = 0.98.
    return m_grows ? startScale + (1 - startScale) * m_progress : 1;
}

void GrowFadeEffect::draw(QPainter* painter)
{
    if (m_progress <= 0)
        return;
    if (m_progress >= 1) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    // The pixmap counts device pixels: 200 of them at ratio 2 cover 100 logical units, which the
    // centre must be reckoned in.
    const QRectF area(offset, QSizeF(pixmap.size()) / pixmap.devicePixelRatio());
    painter->save();
    painter->setOpacity(painter->opacity() * opacity());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(area.center());
    painter->scale(scale(), scale());
    painter->translate(-area.center());
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

} // namespace quorvane
