/*
 * Draws a row made of a circle, a key cap and words, and moves it from a waiting look to a done
 * look. Four Qt properties carry the animated values: the animations built here write them by
 * name, each setter asks for a repaint, and paintEvent draws from the current values and m_done.
 * startPulse loops the key cap's outline while the row waits, showDone ends that loop and animates
 * to the done look, and reset puts the waiting values back.
 */
#include "onboarding/GestureCheckRow.h"

#include "onboarding/OnboardingFonts.h"
#include "onboarding/Springs.h"
#include "ui/CheckDisc.h"
#include "ui/Motion.h"
#include "ui/Theme.h"
#include "ui/TimingCurves.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

namespace quorvane {

namespace {

// Room around the card for the ripple, which grows to 2.4 times the circle.
constexpr qreal kRippleRoom = 3;
constexpr qreal kPadding = 16;
constexpr qreal kCircle = 26;

// Blends each channel, alpha included, in a straight line: red 0.2 towards 0.8 at t 0.5 gives 0.5.
// Clamping t keeps the result between the two colours.
QColor mix(const QColor& a, const QColor& b, qreal t)
{
    t = std::clamp<qreal>(t, 0, 1);
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QFont keyCapFont()
{
    QFont font = Theme::font(12, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    return font;
}

// No start value is set, so the animation begins at whatever the property holds when it starts;
// callers set the field first where that matters. The name must match a Q_PROPERTY of the target,
// which is looked up only at run time. The group that takes the animation becomes its owner.
QPropertyAnimation* animate(QObject* target, const char* property, qreal to, int ms, const QEasingCurve& curve)
{
    auto* animation = new QPropertyAnimation(target, property);
    animation->setEndValue(to);
    animation->setDuration(ms);
    animation->setEasingCurve(curve);
    return animation;
}

} // namespace

GestureCheckRow::GestureCheckRow(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Hold ") + keyCapText() + QStringLiteral(" for 1 second"));
    setAccessibleDescription(QStringLiteral("Not done yet"));
    connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

QSize GestureCheckRow::sizeHint() const
{
    // 26 + 2 * 16 + 2 * 3 = 64. The circle's centre then lies 32 from the top, and the ripple at
    // its widest reaches 13 * 2.4 = 31.2 plus half its 1.5 pen, 31.95, so it just fits. Redo this
    // sum when changing one of the constants.
    return QSize(320, int(kCircle + 2 * kPadding + 2 * kRippleRoom));
}

QSize GestureCheckRow::minimumSizeHint() const
{
    return QSize(240, sizeHint().height());
}

QRectF GestureCheckRow::card() const
{
    return QRectF(rect()).adjusted(kRippleRoom, kRippleRoom, -kRippleRoom, -kRippleRoom);
}

QPointF GestureCheckRow::circleCentre() const
{
    const QRectF c = card();
    // The centre lies 3 + 16 + 13 = 32 from the widget's left edge, however wide the row is.
    return QPointF(c.left() + kPadding + kCircle / 2, c.center().y());
}

void GestureCheckRow::reset()
{
    stopPulse();
    m_done = false;
    m_doneProgress = 0;
    m_keyCapPulse = 0;
    m_rippleScale = 1;
    m_rippleOpacity = 0;
    setAccessibleDescription(QStringLiteral("Not done yet"));
    update();
}

void GestureCheckRow::startPulse()
{
    stopPulse();
    if (m_done || Motion::animationsOff())
        return;
    // Set first so that the opening leg rises from 0.35; the second leg returns there, so one loop
    // joins the next without a jump.
    m_keyCapPulse = 0.35;
    auto* pulse = new QSequentialAnimationGroup(this);
    pulse->addAnimation(animate(this, "keyCapPulse", 0.9, 1600, TimingCurves::easeInOut()));
    pulse->addAnimation(animate(this, "keyCapPulse", 0.35, 1600, TimingCurves::easeInOut()));
    pulse->setLoopCount(-1);
    m_pulse = pulse;
    // The group deletes itself after it stops, and the QPointer then turns null, so stopPulse
    // cannot reach a deleted object.
    pulse->start(QAbstractAnimation::DeleteWhenStopped);
}

void GestureCheckRow::stopPulse()
{
    if (m_pulse)
        m_pulse->stop();
}

void GestureCheckRow::showDone()
{
    // A repeated report changes nothing, so the ripple does not start over.
    if (m_done)
        return;
    m_done = true;
    // The loop has to end before the fade below starts, or both would write keyCapPulse.
    stopPulse();
    setAccessibleDescription(QStringLiteral("Done"));
    auto* group = new QParallelAnimationGroup(this);
    const Spring check = Spring::check();
    const int checkMs = Motion::duration(check.durationMs);
    const int pulseMs = Motion::duration(200);
    // With a duration of 0 the end value is set directly instead of animated; the outline's fade
    // below does the same.
    if (checkMs > 0)
        group->addAnimation(animate(this, "doneProgress", 1.0, checkMs, check.curve));
    else
        m_doneProgress = 1;
    if (pulseMs > 0)
        group->addAnimation(animate(this, "keyCapPulse", 0.0, pulseMs, TimingCurves::easeInOut()));
    else
        m_keyCapPulse = 0;
    // The ripple is the confirmation itself: it runs also where the desktop
    // turned animations off.
    m_rippleScale = 0.85;
    // Both ripple fields are set before the group starts because its animations take their start
    // from them. The radius runs from 13 * 0.85 = 11.05 to 31.2 while the ring fades out.
    m_rippleOpacity = 0.75;
    group->addAnimation(animate(this, "rippleScale", 2.4, 750, TimingCurves::easeOut()));
    group->addAnimation(animate(this, "rippleOpacity", 0.0, 750, TimingCurves::easeOut()));
    group->start(QAbstractAnimation::DeleteWhenStopped);
    update();
}

void GestureCheckRow::setDoneProgress(qreal value)
{
    m_doneProgress = value;
    update();
}

void GestureCheckRow::setKeyCapPulse(qreal value)
{
    m_keyCapPulse = value;
    update();
}

void GestureCheckRow::setRippleScale(qreal value)
{
    m_rippleScale = value;
    update();
}

void GestureCheckRow::setRippleOpacity(qreal value)
{
    m_rippleOpacity = value;
    update();
}

void GestureCheckRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A spring curve may run past 1; clamped, the colours, opacities and disc size hold at their
    // end values.
    const qreal done = std::clamp<qreal>(m_doneProgress, 0, 1);

    // The card.
    const QRectF box = card().adjusted(0.5, 0.5, -0.5, -0.5);
    // The box lies half a pen width inside the card, so the whole 1 pixel border falls within it.
    QPainterPath shape;
    shape.addRoundedRect(box, 14, 14);
    painter.fillPath(shape, Theme::glassCardFill());
    painter.setPen(QPen(mix(Theme::glassSeparator(), Theme::withOpacity(Theme::success(), 0.55), done), 1));
    painter.drawPath(shape);

    // The circle, its ripple beneath.
    const QPointF centre = circleCentre();
    if (m_rippleOpacity > 0) {
        QColor ring = Theme::success();
        ring.setAlphaF(std::clamp<qreal>(m_rippleOpacity, 0, 1));
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        const qreal r = kCircle / 2 * m_rippleScale;
        painter.drawEllipse(centre, r, r);
    }
    if (done < 1) {
        painter.save();
        painter.setOpacity(1 - done);
        painter.setPen(QPen(Theme::glassSeparator(), 1.5));
        painter.setBrush(Qt::NoBrush);
        // A radius of 13 - 0.75 puts the outer edge of the 1.5 pen at 13, the size the disc ends
        // at.
        painter.drawEllipse(centre, kCircle / 2 - 0.75, kCircle / 2 - 0.75);
        painter.restore();
    }
    if (done > 0) {
        painter.save();
        painter.setOpacity(std::min<qreal>(1, done));
        // The disc grows about the centre from 40 percent of the circle: 18.2 wide at 0.5 and 26
        // at 1, while the empty circle fades by the same share.
        const qreal side = kCircle * (0.4 + 0.6 * done);
        CheckDisc::paint(painter, QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side));
        painter.restore();
    }

    // "Hold [Ctrl+V] for 1 second".
    const QColor words = mix(Theme::subtleText(), Theme::primaryText(), done);
    qreal x = centre.x() + kCircle / 2 + 14;
    const qreal midY = centre.y();
    const QFont holdFont = onboardingFont(13, QFont::Medium);
    const QFont restFont = onboardingFont(13);
    const QString hold = QStringLiteral("Hold");
    const QString rest = QStringLiteral("for 1 second");
    painter.setPen(words);
    painter.setFont(holdFont);
    const QFontMetricsF holdMetrics(holdFont);
    // The box reaches 20 above and below the middle line, so AlignVCenter centres the word on the
    // circle; the 2 extra pixels are slack for the measured width.
    painter.drawText(QRectF(x, midY - 20, holdMetrics.horizontalAdvance(hold) + 2, 40), Qt::AlignVCenter | Qt::AlignLeft,
                     hold);
    x += holdMetrics.horizontalAdvance(hold) + 7;

    const QFont capFont = keyCapFont();
    const QFontMetricsF capMetrics(capFont);
    const QRectF cap(x, midY - (capMetrics.height() + 8) / 2, capMetrics.horizontalAdvance(keyCapText()) + 16,
                     capMetrics.height() + 8);
    QPainterPath capShape;
    capShape.addRoundedRect(cap, 6, 6);
    painter.fillPath(capShape, Theme::isDark() ? QColor(255, 255, 255, qRound(255 * 0.08))
                                               : QColor(0, 0, 0, qRound(255 * 0.04)));
    painter.setPen(QPen(Theme::glassSeparator(), 0.75));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(cap.adjusted(0.375, 0.375, -0.375, -0.375), 6, 6);
    // After the hold the outline is still drawn until its fade reaches 0. While waiting with no
    // pulse its alpha is 0, so nothing shows.
    if (!m_done || m_keyCapPulse > 0) {
        QColor outline = Theme::accent();
        outline.setAlphaF(std::clamp<qreal>(m_keyCapPulse, 0, 1));
        painter.setPen(QPen(outline, 1));
        painter.drawRoundedRect(cap, 6, 6);
    }
    painter.setPen(Theme::primaryText());
    painter.setFont(capFont);
    painter.drawText(cap, Qt::AlignCenter, keyCapText());
    x = cap.right() + 7;

    painter.setPen(words);
    painter.setFont(restFont);
    // The last words get whatever width is left after the key cap.
    painter.drawText(QRectF(x, midY - 20, width() - x, 40), Qt::AlignVCenter | Qt::AlignLeft, rest);
}

} // namespace quorvane
