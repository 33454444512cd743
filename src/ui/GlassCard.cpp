/*
 * Paints a card as two fills under a gradient stroke, and gives out the fills' outline as a path
 * for callers that need the same shape.
 */
#include "ui/GlassCard.h"

#include "ui/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>

namespace quorvane {

QPainterPath GlassCard::shape(const QRectF& frame)
{
    QPainterPath path;
    path.addRoundedRect(frame, cornerRadius, cornerRadius);
    return path;
}

void GlassCard::paint(QPainter& painter, const QRectF& frame)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The card fill over the window background, so that a translucent card
    // fill never lets the desktop show through.
    painter.fillPath(shape(frame), Theme::windowBackground());
    painter.fillPath(shape(frame), Theme::glassCardFill());

    QLinearGradient edge(frame.topLeft(), frame.bottomLeft());
    edge.setColorAt(0, QColor(255, 255, 255, qRound(255 * 0.30)));
    edge.setColorAt(1, QColor(255, 255, 255, qRound(255 * 0.05)));
    // A stroke is centred on its path: moved in by half its width, 0.25, it stays inside the
    // frame. The radius shrinks as much, to 11.75, so the line's corners run parallel to the
    // fill's.
    const qreal inset = borderWidth / 2;
    const QRectF line = frame.adjusted(inset, inset, -inset, -inset);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(edge), borderWidth));
    painter.drawRoundedRect(line, cornerRadius - inset, cornerRadius - inset);
    painter.restore();
}

} // namespace quorvane
