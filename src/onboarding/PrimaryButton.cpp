/*
 * Draws a push button as a rounded pill with a shadow, entirely by hand. Two animated numbers
 * drive the look: the press progress shrinks and dims the pill, and readiness blends it from the
 * waiting colours to the accent ones. Their setters only store the value and ask for a repaint,
 * and paintEvent() turns both into scale, opacity and colour. The widget is larger than its pill,
 * since the shadow needs room around it, and sizeHint() and pillRect() must agree on that room.
 */
#include "onboarding/PrimaryButton.h"

#include "onboarding/OnboardingFonts.h"
#include "ui/Theme.h"
#include "ui/TimingCurves.h"

#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

namespace quorvane {

namespace {

constexpr qreal kCorner = 12;

// Blends each channel, alpha included, in a straight line: t = 0 gives a, t = 1 gives b, and a red
// of 0.2 and 0.8 at t = 0.5 gives 0.5. Keep t within 0 to 1, so that the channels stay in the
// range fromRgbF() accepts.
QColor mix(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

} // namespace

PrimaryButton::PrimaryButton(const QString& title, int pillHeight, QWidget* parent)
    : QPushButton(title, parent)
    , m_pillHeight(pillHeight)
    , m_shadow(kCorner, QColor(0, 0, 0, qRound(255 * 0.25)), 14, QPoint(0, 6))
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFont(onboardingFont(14, QFont::DemiBold));
    setAttribute(Qt::WA_TranslucentBackground);
    // The width may grow with the layout while the height stays at the size hint, so the pill
    // keeps m_pillHeight.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title);
    // Return presses the button that has the keyboard, as Space does; a
    // plain window has no default button to do it otherwise.
    setAutoDefault(true);
    connect(this, &QPushButton::pressed, this, [this] { animatePress(true); });
    connect(this, &QPushButton::released, this, [this] { animatePress(false); });
}

void PrimaryButton::setPressProgress(qreal progress)
{
    m_press = progress;
    update();
}

void PrimaryButton::setReadiness(qreal readiness)
{
    m_readiness = readiness;
    update();
}

QRect PrimaryButton::pillRect() const
{
    return rect().marginsRemoved(m_shadow.room());
}

QSize PrimaryButton::sizeHint() const
{
    // The shadow's room is added here and taken off again in pillRect(). As minimumSizeHint()
    // returns the same size, 200 is also the least pill width a layout will give.
    const QMargins room = m_shadow.room();
    return QSize(200 + room.left() + room.right(), m_pillHeight + room.top() + room.bottom());
}

// The press always animates: it is the button's answer to the click.
void PrimaryButton::animatePress(bool down)
{
    // Two animations must not write pressProgress at once, so the old one stops first.
    if (m_pressAnimation)
        m_pressAnimation->stop();
    // Without a start value the animation begins at the current progress: a release at 0.6 runs
    // from 0.6 back to 0, with no jump to the fully pressed look.
    auto* animation = new QPropertyAnimation(this, "pressProgress", this);
    animation->setEndValue(down ? 1.0 : 0.0);
    animation->setDuration(120);
    animation->setEasingCurve(TimingCurves::easeOut());
    m_pressAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PrimaryButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = pillRect();
    // At m_press 0.5 the scale is 1 - 0.015 * 0.5 = 0.9925; at 1 it is pressedScale itself.
    const qreal scale = 1 - (1 - pressedScale) * m_press;
    // Moving the origin to the pill's centre and back makes it shrink towards its middle instead
    // of the widget's top left corner.
    painter.translate(pill.center());
    painter.scale(scale, scale);
    painter.translate(-pill.center());
    painter.setOpacity(1 - (1 - pressedOpacity) * m_press);

    // The spring that drives readiness overshoots 1, which would push opacity and colour channels
    // out of range.
    const qreal ready = std::clamp<qreal>(m_readiness, 0, 1);
    if (ready > 0) {
        painter.save();
        // Multiplied with the press opacity, so the shadow dims with the pill. The save and
        // restore keep this factor away from the fill and the text.
        painter.setOpacity(painter.opacity() * ready);
        m_shadow.paint(painter, pill.toRect());
        painter.restore();
    }
    const QColor waitingFill = Theme::withOpacity(Theme::disabled(), 0.22);
    QPainterPath shape;
    shape.addRoundedRect(pill, kCorner, kCorner);
    painter.fillPath(shape, mix(waitingFill, Theme::accent(), ready));

    painter.setPen(mix(QColor(255, 255, 255, qRound(255 * 0.55)), Qt::white, ready));
    painter.setFont(font());
    painter.drawText(pill, Qt::AlignCenter, text());

    if (hasFocus()) {
        // The keyboard's place, for those who do not use a pointer.
        QPen ring(Theme::withOpacity(Theme::accent(), 0.6), 2);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        // Growing both the rectangle and the corner radius by 3 keeps the ring at an even distance
        // from the pill, round the corners too.
        painter.drawRoundedRect(pill.adjusted(-3, -3, 3, 3), kCorner + 3, kCorner + 3);
    }
}

} // namespace quorvane
