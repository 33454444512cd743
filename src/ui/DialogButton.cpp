#include "ui/DialogButton.h"

#include "ui/ButtonKeys.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorvane {

namespace {

struct Metrics {
    int textSize;
    qreal padX;
    qreal padY;
};

Metrics metricsOf(DialogButton::Size size)
{
    switch (size) {
    case DialogButton::Size::compact:
        return {12, 12, 5};
    case DialogButton::Size::small:
        return {11, 10, 4};
    case DialogButton::Size::regular:
        break;
    }
    return {12, 14, 6};
}

constexpr qreal kPressedOpacity = 0.7;
constexpr qreal kDisabledOpacity = 0.5;
constexpr qreal kFocusPen = 1.5;

} // namespace

DialogButton::DialogButton(const QString& text, Look look, QWidget* parent)
    : DialogButton(text, look, Size::regular, parent)
{
}

DialogButton::DialogButton(const QString& text, Look look, Size size, QWidget* parent)
    : QAbstractButton(parent)
    , m_look(look)
    , m_size(size)
{
    setText(text);
    // Tab reaches the button and Space presses it; a click leaves the
    // keyboard where it was, in the card's text field.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont DialogButton::textFont() const
{
    return Theme::font(metricsOf(m_size).textSize, m_look == Look::plain ? QFont::Normal : QFont::DemiBold);
}

QSize DialogButton::sizeHint() const
{
    const QFontMetricsF font(textFont());
    QSizeF size(font.horizontalAdvance(text()), font.height());
    if (m_look != Look::plain) {
        const Metrics metrics = metricsOf(m_size);
        size += QSizeF(2 * metrics.padX, 2 * metrics.padY);
    }
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void DialogButton::keyPressEvent(QKeyEvent* event)
{
    // Return on the button with the keyboard presses that button: the
    // card's own Return (its default action) answers only for its fields.
    if (!pressOnKey(*this, event))
        QAbstractButton::keyPressEvent(event);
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
        const qreal radius = frame.height() / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_look == Look::destructive ? Theme::danger() : Theme::accent());
        painter.drawRoundedRect(frame, radius, radius);
        textColor = m_look == Look::prominent ? palette().color(QPalette::Window) : QColor(Qt::white);
    }
    painter.setFont(textFont());
    painter.setPen(textColor);
    painter.drawText(rect(), Qt::AlignCenter, text());

    if (hasFocus())
        paintFocusRing(painter, textColor);
}

void DialogButton::paintFocusRing(QPainter& painter, const QColor& textColor)
{
    // Inside the button's own rectangle, so the row's layout stays as it
    // is: a quiet button, drawn without padding, is underlined in the
    // accent; a capsule gets a ring in its text's colour just inside its edge.
    painter.setOpacity(1.0);
    painter.setBrush(Qt::NoBrush);
    const QRectF frame(rect());
    if (m_look == Look::plain) {
        const qreal y = frame.bottom() - kFocusPen / 2;
        painter.setPen(QPen(Theme::accent(), kFocusPen));
        painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
        return;
    }
    const qreal inset = kFocusPen / 2 + 1.5;
    const QRectF ring = frame.adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(textColor, kFocusPen));
    painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
}

} // namespace quorvane
