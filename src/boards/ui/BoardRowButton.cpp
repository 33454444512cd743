/*
 * Paints a small round button holding one symbol, with all its looks read from members at paint
 * time. The setters only store a value and call update(), so a change shows at the next paint. The
 * colour is kept as a function and asked again at each paint.
 */
#include "boards/ui/BoardRowButton.h"

#include "ui/FocusRing.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QPainter>

namespace quorvane {

BoardRowButton::BoardRowButton(const QString& symbol, qreal symbolPixels, std::function<QColor()> color,
                               QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_symbolPixels(symbolPixels), m_color(std::move(color))
{
    setFixedSize(22, 22);
    setCursor(Qt::PointingHandCursor);
    // Reached from its row by the keyboard's own moves, never taken by a
    // click.
    setFocusPolicy(Qt::TabFocus);
}

void BoardRowButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    update();
}

void BoardRowButton::setColor(std::function<QColor()> color)
{
    m_color = std::move(color);
    update();
}

void BoardRowButton::setRotation(qreal degrees)
{
    m_rotation = degrees;
    update();
}

bool BoardRowButton::event(QEvent* event)
{
    // setToolTip sends this event, so the accessible name follows the tooltip each time it changes
    // and callers set only one text.
    if (event->type() == QEvent::ToolTipChange)
        setAccessibleName(toolTip());
    return QAbstractButton::event(event);
}

void BoardRowButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::glassBadgeFill());
    painter.drawEllipse(QRectF(rect()));
    if (showsFocusRing(this))
        paintFocusRing(painter, QRectF(rect()), width() / 2.0);
    const int side = qRound(m_symbolPixels);
    const QPixmap symbol = SymbolIcons::pixmap(m_symbol, QSize(side, side), m_color(), devicePixelRatioF());
    // With the origin moved to the centre, 11,11 in a 22 by 22 button, rotation turns the symbol
    // in place; a 10-pixel symbol is then drawn from -5,-5.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(m_rotation);
    painter.drawPixmap(QPointF(-side / 2.0, -side / 2.0), symbol);
}

} // namespace quorvane
