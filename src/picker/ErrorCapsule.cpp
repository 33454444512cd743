#include "picker/ErrorCapsule.h"

#include "ui/AccessibleAlert.h"
#include "ui/Motion.h"
#include "ui/Theme.h"
#include "ui/TimingCurves.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

namespace quorvane {

namespace {

QFont capsuleFont()
{
    return Theme::font(13, QFont::Medium);
}

constexpr int kPadX = 16;
constexpr int kPadY = 8;

} // namespace

ErrorCapsule::ErrorCapsule(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
    AccessibleAlert::attach(this);
}

QSize ErrorCapsule::sizeHint() const
{
    const QFontMetrics metrics(capsuleFont());
    const int maxWidth = parentWidget() ? std::max(parentWidget()->width() - 40, 80) : 400;
    const QString shown = metrics.elidedText(m_message, Qt::ElideRight, maxWidth - 2 * kPadX);
    // A pixel to spare: the text is measured again when drawn, and must not
    // come out one pixel too wide and lose its end.
    return {metrics.horizontalAdvance(shown) + 2 * kPadX + 2, metrics.height() + 2 * kPadY};
}

void ErrorCapsule::setMessage(const std::optional<QString>& message)
{
    if (message) {
        m_message = *message;
        m_showing = true;
        setAccessibleName(m_message);
        reposition();
        // Read out, also when it already showed another message.
        AccessibleAlert::show(this);
        raise();
        update();
        animateTo(1);
    } else if (m_showing) {
        m_showing = false;
        animateTo(0);
    }
}

void ErrorCapsule::animateTo(qreal target)
{
    if (m_animation)
        m_animation->stop();
    const int ms = Motion::duration(m_durationMs);
    if (ms <= 0) {
        setReveal(target);
        return;
    }
    // Owned by the capsule, which goes with its view: nothing of it runs
    // on once the picker is rebuilt.
    auto* animation = new QPropertyAnimation(this, "reveal", this);
    animation->setDuration(ms);
    animation->setStartValue(m_reveal);
    animation->setEndValue(target);
    animation->setEasingCurve(target > m_reveal ? TimingCurves::easeOut() : TimingCurves::easeIn());
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ErrorCapsule::setReveal(qreal reveal)
{
    m_reveal = reveal;
    if (reveal <= 0 && !m_showing)
        hide();
    reposition();
    update();
}

void ErrorCapsule::reposition()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    const QSize size = sizeHint();
    const int restingTop = parent->height() - bottomLift - size.height();
    // Rises from below the edge as it appears.
    const int top = restingTop + int((1 - m_reveal) * (size.height() + bottomLift));
    setGeometry((parent->width() - size.width()) / 2, top, size.width(), size.height());
}

void ErrorCapsule::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_reveal);
    QColor fill(255, 59, 48);
    fill.setAlphaF(0.85);
    const QRectF frame = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    painter.fillPath(capsule, fill);
    painter.setFont(capsuleFont());
    painter.setPen(Qt::white);
    const QFontMetrics metrics(capsuleFont());
    painter.drawText(frame.adjusted(kPadX, 0, -kPadX, 0), Qt::AlignCenter,
                     metrics.elidedText(m_message, Qt::ElideRight, width() - 2 * kPadX + 1));
}

} // namespace quorvane
