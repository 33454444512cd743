/*
 * Replaces the style's drawing of a push button with a rounded pill, while QPushButton still
 * handles clicks, keys and focus. Because paintEvent does not call the base class, the pressed and
 * focused looks exist only as far as they are drawn here.
 */
#include "onboarding/GuideDismissButton.h"

#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvane {

GuideDismissButton::GuideDismissButton(QWidget* parent)
    : QPushButton(QStringLiteral("Got it"), parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFont(Theme::font(14, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(40);
    setAccessibleName(text());
    // Return presses the button that has the keyboard, as Space does; a
    // plain window has no default button to do it otherwise.
    setAutoDefault(true);
    connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void GuideDismissButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the 0.5 pen, so the outline stays inside the widget.
    const QRectF pill = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath shape;
    shape.addRoundedRect(pill, 10, 10);
    painter.fillPath(shape, isDown() ? Theme::withOpacity(Theme::primaryText(), 0.85) : Theme::primaryText());
    painter.setPen(QPen(QColor(255, 255, 255, qRound(255 * 0.2)), 0.5));
    painter.drawPath(shape);
    painter.setPen(Theme::windowBackground());
    painter.setFont(font());
    painter.drawText(pill, Qt::AlignCenter, text());
    if (hasFocus()) {
        painter.setPen(QPen(Theme::withOpacity(Theme::accent(), 0.6), 2));
        painter.setBrush(Qt::NoBrush);
        // A 2 pixel pen centred 1.5 inside the pill covers 0.5 to 2.5 from its edge, so the focus
        // ring is not cut off.
        painter.drawRoundedRect(pill.adjusted(1.5, 1.5, -1.5, -1.5), 9, 9);
    }
}

} // namespace quorvane
