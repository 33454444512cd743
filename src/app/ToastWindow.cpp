/*
 * Builds a toast's window around one ToastView and handles its place and its fades. The
 * constructor settles the size at once, so placeCard() can work before the window is shown.
 * Whether a compositor runs is fixed at construction and decides between shadow and mask.
 */
#include "app/ToastWindow.h"

#include "app/GlassCard.h"
#include "app/ToastView.h"

#include <QGraphicsDropShadowEffect>
#include <QPropertyAnimation>
#include <QRegion>
#include <QVBoxLayout>

namespace quorvane {

ToastWindow::ToastWindow(const QString& message, bool composited)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput)
    , m_composited(composited)
    , m_view(new ToastView(message, this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    if (m_composited) {
        setAttribute(Qt::WA_TranslucentBackground);
        auto* shadow = new QGraphicsDropShadowEffect(m_view);
        shadow->setColor(QColor(0, 0, 0, qRound(255 * 0.20)));
        shadow->setBlurRadius(12);
        shadow->setOffset(0, 4);
        m_view->setGraphicsEffect(shadow);
    }
    // The margins leave the shadow room to be drawn, as a window clips what falls outside it. The
    // fixed size constraint keeps the window at the layout's size hint.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(shadowRoom());
    layout->addWidget(m_view);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}

QMargins ToastWindow::shadowRoom() const
{
    // Blur radius on every side, the downward offset below.
    return m_composited ? QMargins(12, 12, 12, 16) : QMargins();
}

QRect ToastWindow::cardGeometry() const
{
    return rect().marginsRemoved(shadowRoom());
}

void ToastWindow::placeCard(const QRect& available, int margin)
{
    // The card, not the window, keeps the margin. With 1920 pixels available from 0,0, a card 300
    // wide and a margin of 20, the card goes to 1600,20 and a composited window to 1588,8.
    const QSize card = cardGeometry().size();
    const QPoint cardTopLeft(available.x() + available.width() - card.width() - margin, available.y() + margin);
    move(cardTopLeft - cardGeometry().topLeft());
}

void ToastWindow::fadeTo(qreal opacity, int durationMs, const QEasingCurve& curve, std::function<void()> done)
{
    // A fade stopped midway does not emit finished(), so its `done` is dropped.
    if (m_fade)
        m_fade->stop();
    if (durationMs <= 0) {
        setWindowOpacity(opacity);
        if (done)
            done();
        return;
    }
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setStartValue(windowOpacity());
    fade->setEndValue(opacity);
    fade->setDuration(durationMs);
    fade->setEasingCurve(curve);
    if (done)
        connect(fade, &QPropertyAnimation::finished, this, std::move(done));
    // The animation deletes itself when it stops; the QPointer then turns null.
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void ToastWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_composited)
        setMask(QRegion(GlassCard::shape(rect()).toFillPolygon().toPolygon()));
}

} // namespace quorvane
