/*
 * Draws the dashed drop area as a button and slides its look between resting and targeted.
 * setTargeted swaps headline and symbol at once, while m_progress moves between 0 and 1 and
 * paintEvent blends the tint, border colour and line width from it. The height depends on the
 * width because the caption wraps: captionRect measures it, and heightForWidth, the size hints and
 * paintEvent build on that measurement, so layout and drawing agree. The class handles no drops
 * itself; its owner tells it when to look targeted.
 */
#include "boards/panel/BoardDropZone.h"

#include "boards/panel/BoardPanelControls.h"
#include "ui/ButtonKeys.h"
#include "ui/FocusRing.h"
#include "ui/Motion.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/TimingCurves.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace quorvane {

namespace {

constexpr int padX = 16;
constexpr int padY = 24;
constexpr int symbolSide = 26;
constexpr int spacing = 8;
constexpr qreal radius = 12;

QFont headlineFont() { return Theme::font(13, QFont::DemiBold); }
QFont captionFont() { return Theme::font(10, QFont::Medium); }

QPainterPath zoneShape(const QRectF& frame)
{
    QPainterPath path;
    path.addRoundedRect(frame, radius, radius);
    return path;
}

// Linear blend: a border going from 1.5 to 2.0 is 1.75 wide at progress 0.5.
qreal mix(qreal from, qreal to, qreal progress) { return from + (to - from) * progress; }

} // namespace

BoardDropZone::BoardDropZone(QWidget* parent)
    : QAbstractButton(parent)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("boardDropZone"));
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the zone, but a click on it does not take the keyboard focus.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(headline());
    setAccessibleDescription(caption());
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The zone grows taller when a narrow panel wraps the caption.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_animation->setEasingCurve(TimingCurves::easeOut());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        update();
    });
    connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

// Repeated calls with the same value return early, so they neither restart the animation nor
// repaint.
void BoardDropZone::setTargeted(bool targeted)
{
    if (m_targeted == targeted)
        return;
    m_targeted = targeted;
    setAccessibleName(headline());
    m_animation->stop();
    const int duration = Motion::duration(150);
    // With no time to animate, the end look is set directly; otherwise m_progress would wait for
    // an animation that has no length.
    if (duration <= 0) {
        m_progress = targeted ? 1 : 0;
        update();
        return;
    }
    m_animation->setDuration(duration);
    // Starting from the current progress avoids a jump when the state flips midway: leaving at 0.6
    // fades from 0.6 to 0. Both ends are doubles, since QVariantAnimation interpolates between
    // values of one type.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(targeted ? 1.0 : 0.0);
    m_animation->start();
}

QString BoardDropZone::headline() const
{
    return m_targeted ? QStringLiteral("Release to import") : QStringLiteral("Drop text, images, files, or videos");
}

QString BoardDropZone::iconSymbol() const
{
    return m_targeted ? QStringLiteral("arrow.down.doc.fill") : QStringLiteral("arrow.down.doc");
}

QString BoardDropZone::caption()
{
    return QStringLiteral("Text \u2192 split dialog \u00B7 Image/video/file \u2192 added directly");
}

// The 10000 is just ample height for wrapping; the result keeps the full available width, so the
// text is centred in it. The width is at least 1 even in a zone narrower than its padding.
QRect BoardDropZone::captionRect(int width, int top) const
{
    const QFontMetrics metrics(captionFont());
    const int available = std::max(1, width - 2 * padX);
    const QRect bounds = metrics.boundingRect(QRect(0, 0, available, 10000), Qt::AlignHCenter | Qt::TextWordWrap,
                                              caption());
    return {padX, top, available, bounds.height()};
}

// The sum must match the steps of y in paintEvent. With a headline 16 high and a caption 13 high
// it is 24 + 26 + 8 + 16 + 8 + 13 + 24 = 119; the + 1 is there because QRect::bottom() is top +
// height - 1.
int BoardDropZone::heightForWidth(int width) const
{
    const QFontMetrics headline(headlineFont());
    const int captionTop = padY + symbolSide + spacing + headline.height() + spacing;
    return captionRect(width, captionTop).bottom() + 1 + padY;
}

QSize BoardDropZone::sizeHint() const
{
    const int width = QFontMetrics(captionFont()).horizontalAdvance(caption()) + 2 * padX;
    return {width, heightForWidth(width)};
}

// The headline is drawn on one line and sets the least width; the caption may wrap below it.
QSize BoardDropZone::minimumSizeHint() const
{
    const int width = QFontMetrics(headlineFont()).horizontalAdvance(headline()) + 2 * padX;
    return {width, heightForWidth(width)};
}

// Clicks in the square corners outside the rounded shape do not press the button.
bool BoardDropZone::hitButton(const QPoint& position) const
{
    return zoneShape(QRectF(rect())).contains(QPointF(position));
}

void BoardDropZone::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The border lies inside the shape's edge.
    const qreal lineWidth = mix(1.5, 2.0, m_progress);
    const QPainterPath fill = zoneShape(QRectF(rect()));
    painter.fillPath(fill, Theme::withOpacity(Theme::accent(), mix(0.06, 0.18, m_progress)));
    // A pen is centred on its path, so moving the path in by half the line width keeps the whole
    // stroke within the widget.
    const qreal inset = lineWidth / 2;
    QPen pen(Theme::withOpacity(Theme::accent(), mix(0.45, 1.0, m_progress)), lineWidth, Qt::CustomDashLine,
             Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    // The pattern is 6 on, 4 off in points; Qt counts dashes in pen widths.
    pen.setDashPattern({6 / lineWidth, 4 / lineWidth});
    pen.setDashOffset(0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(zoneShape(QRectF(rect()).adjusted(inset, inset, -inset, -inset)));

    // Icon, headline and caption, centred in a column.
    const QFontMetrics headline(headlineFont());
    const int contentHeight = heightForWidth(width()) - 2 * padY;
    // Spare height is split evenly above and below; a zone shorter than its content keeps the top
    // padding and runs over at the bottom instead.
    int y = std::max(padY, (height() - contentHeight) / 2);
    const QColor ink = isDown() ? Theme::withOpacity(Theme::accent(), 0.7) : Theme::accent();
    painter.drawPixmap(QPointF((width() - symbolSide) / 2.0, y),
                       SymbolIcons::pixmap(iconSymbol(), QSize(symbolSide, symbolSide), ink, devicePixelRatioF()));
    y += symbolSide + spacing;
    painter.setFont(headlineFont());
    painter.setPen(Theme::primaryText());
    painter.drawText(QRect(padX, y, width() - 2 * padX, headline.height()), Qt::AlignCenter, this->headline());
    y += headline.height() + spacing;
    painter.setFont(captionFont());
    painter.setPen(Theme::metadataText());
    painter.drawText(captionRect(width(), y), Qt::AlignHCenter | Qt::TextWordWrap, caption());
    if (showsFocusRing(this))
        paintFocusRing(painter, QRectF(rect()).adjusted(3, 3, -3, -3), 9, Theme::accent());
}

void BoardDropZone::keyPressEvent(QKeyEvent* event)
{
    if (!pressOnKey(*this, event))
        QAbstractButton::keyPressEvent(event);
}

} // namespace quorvane
