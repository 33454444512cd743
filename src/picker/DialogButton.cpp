/*
 * Draws a text button whose look and compact flag together decide font, padding and colours.
 * sizeHint() and paintEvent() share textFont(), so the measured text is the painted text. The
 * fixed size policy makes layouts keep to the hint, which is why a change of size has to be
 * announced to them.
 */
#include "picker/DialogButton.h"

#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorvane {

namespace {

constexpr qreal kCapsulePadX = 14;
constexpr qreal kCapsulePadY = 6;
constexpr qreal kCompactPadX = 12;
constexpr qreal kCompactPadY = 5;
constexpr qreal kPressedOpacity = 0.7;
constexpr qreal kDisabledOpacity = 0.5;

} // namespace

DialogButton::DialogButton(const QString& text, Look look, QWidget* parent)
    : QAbstractButton(parent)
    , m_look(look)
{
    setText(text);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DialogButton::setCompact(bool compact)
{
    // The hint changes with the flag, so the layout must ask again; the repaint brings in the new
    // font.
    m_compact = compact;
    updateGeometry();
    update();
}

QFont DialogButton::textFont() const
{
    // Only the flag shrinks the text: Look::compact without it keeps size 12 and merely gets the
    // tighter padding.
    return Theme::font(m_compact ? 11 : 12, m_look == Look::plain ? QFont::Normal : QFont::DemiBold);
}

QSize DialogButton::sizeHint() const
{
    const QFontMetricsF metrics(textFont());
    QSizeF size(metrics.horizontalAdvance(text()), metrics.height());
    // For a text measuring 30 x 15, prominent gives 58 x 27, compact 54 x 25, and plain stays at
    // 30 x 15.
    if (m_look == Look::compact || (m_compact && m_look != Look::plain))
        size += QSizeF(2 * kCompactPadX, 2 * kCompactPadY);
    else if (m_look != Look::plain)
        size += QSizeF(2 * kCapsulePadX, 2 * kCapsulePadY);
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void DialogButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(kDisabledOpacity);
    else if (isDown())
        painter.setOpacity(kPressedOpacity);

    QColor textColor = Theme::subtleText();
    if (m_look != Look::plain) {
        const QRectF frame(rect());
        // Half the height as radius turns the short sides into half circles.
        const qreal radius = frame.height() / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_look == Look::destructive ? Theme::danger() : Theme::accent());
        painter.drawRoundedRect(frame, radius, radius);
        textColor = m_look == Look::prominent ? palette().color(QPalette::Window) : QColor(Qt::white);
    }
    painter.setFont(textFont());
    painter.setPen(textColor);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace quorvane
