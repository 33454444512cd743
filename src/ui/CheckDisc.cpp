/*
 * Fills a disc and centres a white checkmark over it, leaving the caller's painter state as it
 * was.
 */
#include "ui/CheckDisc.h"

#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QPainter>

#include <cmath>

namespace quorvane {

void CheckDisc::paint(QPainter& painter, const QRectF& disc)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::success());
    painter.drawEllipse(disc);
    // The shorter side counts: a 20 by 30 rectangle gives 12.
    const int side = int(std::lround(std::min(disc.width(), disc.height()) * 0.6));
    const QPixmap check = SymbolIcons::pixmap(QStringLiteral("checkmark"), QSize(side, side), Qt::white,
                                              painter.device()->devicePixelRatioF());
    // Halving by 2.0 keeps an odd side centred: 13 gives 6.5, not 6.
    painter.drawPixmap(QPointF(disc.center().x() - side / 2.0, disc.center().y() - side / 2.0), check);
    painter.restore();
}

} // namespace quorvane
