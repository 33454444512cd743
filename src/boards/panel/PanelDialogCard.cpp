#include "boards/panel/PanelDialogCard.h"

#include "ui/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quorvane {

namespace {
constexpr qreal cornerRadius = 12;
constexpr qreal borderWidth = 0.75;
} // namespace

PanelDialogCard::PanelDialogCard(QWidget* parent)
    : QWidget(parent)
{
}

void PanelDialogCard::paintBackdrop(QPainter& painter, const QRect& panel)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath backdrop;
    backdrop.addRoundedRect(QRectF(panel), cornerRadius, cornerRadius);
    painter.fillPath(backdrop, QColor(0, 0, 0, 128));
    painter.restore();
}

void PanelDialogCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Theme::surfaceElevated());
    // Stroked inside the edge: the half of the pen outside would be cut off.
    painter.setPen(QPen(Theme::glassSeparator(), borderWidth));
    const qreal inset = borderWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius, cornerRadius);
}

void PanelDialogCard::mousePressEvent(QMouseEvent* event) { event->accept(); }

} // namespace quorvane
