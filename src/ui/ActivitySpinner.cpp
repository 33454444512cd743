/*
 * Draws a faint ring with a brighter arc on it, which a timer turns for as long as the widget is
 * shown.
 */
#include "ui/ActivitySpinner.h"

#include "ui/Theme.h"

#include <QPainter>
#include <QTimer>

namespace quorvane {

ActivitySpinner::ActivitySpinner(int side, QWidget* parent)
    : QWidget(parent)
    , m_side(side)
    , m_timer(new QTimer(this))
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Twelve steps of 50 ms make a full turn in 600 ms.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

bool ActivitySpinner::isSpinning() const
{
    return m_timer->isActive();
}

void ActivitySpinner::showEvent(QShowEvent*)
{
    m_timer->start();
}

void ActivitySpinner::hideEvent(QHideEvent*)
{
    m_timer->stop();
}

void ActivitySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A side of 16 gives a pen of 2, while 10 would give 1.25 and is raised to 1.5. The ring is
    // inset by half the pen to keep the stroke inside the widget.
    const qreal pen = std::max(1.5, m_side / 8.0);
    const QRectF ring = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    QColor track = Theme::metadataText();
    track.setAlphaF(0.25);
    painter.setPen(QPen(track, pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(Theme::subtleText(), pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counterclockwise, so the minus sign turns it
    // clockwise.
    painter.drawArc(ring, -m_angle * 16, 100 * 16);
}

} // namespace quorvane
