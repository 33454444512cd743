#include "ui/FloatingCardWindow.h"

#include "ui/GlassCard.h"
#include "ui/Motion.h"
#include "ui/PanelShadow.h"

#include <QPainter>
#include <QPropertyAnimation>
#include <QRegion>
#include <QVBoxLayout>

namespace quorvane {

FloatingCardWindow::FloatingCardWindow(QWidget* card, bool composited, Qt::WindowFlags flags)
    : QWidget(nullptr, flags | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_composited(composited)
    , m_card(card)
{
    // Mapped without a focus request, and marked for the window manager as
    // one that takes no input focus (WM_HINTS), so the front window keeps
    // the keyboard also when the card is clicked.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    m_card->setParent(this);
    if (m_composited) {
        setAttribute(Qt::WA_TranslucentBackground);
        // Black at 20 %, blurred by 12, 4 down: drawn by the window from a
        // picture made once per size, as an effect on the card would blur
        // the card again at every change in it.
        m_shadow = std::make_unique<PanelShadow>(GlassCard::cornerRadius, QColor(0, 0, 0, qRound(255 * 0.20)), 12,
                                                 QPoint(0, 4));
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(shadowRoom());
    layout->addWidget(m_card);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}

FloatingCardWindow::~FloatingCardWindow() = default;

QMargins FloatingCardWindow::shadowRoom() const
{
    // Blur radius on every side, the downward offset below.
    return m_composited ? QMargins(12, 12, 12, 16) : QMargins();
}

QRect FloatingCardWindow::cardGeometry() const
{
    return rect().marginsRemoved(shadowRoom());
}

void FloatingCardWindow::setCardSize(const QSize& size)
{
    m_card->setFixedSize(size);
    // Now rather than at the next layout pass, so a placement that follows
    // sees the new size.
    layout()->activate();
    adjustSize();
}

void FloatingCardWindow::placeCard(const QRect& available, int rightMargin, int topMargin)
{
    const QSize card = cardGeometry().size();
    const QPoint cardTopLeft(available.x() + available.width() - card.width() - rightMargin,
                             available.y() + topMargin);
    move(cardTopLeft - cardGeometry().topLeft());
}

void FloatingCardWindow::fadeTo(qreal opacity, int durationMs, const QEasingCurve& curve, std::function<void()> done)
{
    if (m_fade)
        m_fade->stop();
    m_fade = Motion::fadeOpacity(this, opacity, durationMs, curve, std::move(done));
}

void FloatingCardWindow::paintEvent(QPaintEvent*)
{
    if (!m_shadow)
        return;
    QPainter painter(this);
    m_shadow->paint(painter, cardGeometry());
}

void FloatingCardWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_composited)
        setMask(QRegion(GlassCard::shape(rect()).toFillPolygon().toPolygon()));
}

} // namespace quorvane
