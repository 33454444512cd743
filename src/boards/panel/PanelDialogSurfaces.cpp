/*
 * Paints a rounded input background whose fill strength and border are fixed at construction.
 */
#include "boards/panel/PanelDialogSurfaces.h"

#include "ui/Theme.h"

#include <QPainter>

namespace quorvane {

PanelInputBox::PanelInputBox(qreal fillOpacity, bool border, QWidget* parent)
    : QWidget(parent)
    , m_fillOpacity(fillOpacity)
    , m_border(border)
{
}

void PanelInputBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Theme::withOpacity(Theme::glassInputFill(), m_fillOpacity));
    painter.setPen(m_border ? QPen(Theme::glassSeparator(), 0.5) : QPen(Qt::NoPen));
    // The inset is half the 0.5 pen, which keeps the stroke inside the widget; the borderless box
    // uses it too.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 8, 8);
}

} // namespace quorvane
