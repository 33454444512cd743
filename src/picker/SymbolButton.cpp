#include "picker/SymbolButton.h"

#include "ui/FocusRing.h"
#include "ui/Theme.h"
#include "ui/PickerPainting.h"

#include <QEvent>
#include <QPainter>

namespace quorvane {

SymbolButton::SymbolButton(const QString& symbol, qreal symbolPixels, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_symbolPixels(symbolPixels)
{
    // Reached by the keyboard's own moves (F6, Tab among its neighbours),
    // never taken by a click.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

bool SymbolButton::event(QEvent* event)
{
    // Only a symbol shows: what its tooltip says is also what a screen
    // reader reads out.
    if (event->type() == QEvent::ToolTipChange)
        setAccessibleName(toolTip());
    return QAbstractButton::event(event);
}

void SymbolButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    update();
}

void SymbolButton::setFrameSize(int size)
{
    m_frame = size;
    updateGeometry();
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor color = m_hovered || isDown() || hasFocus() ? Theme::primaryText() : Theme::metadataText();
    PickerPainting::drawSymbol(painter, m_symbol, QRectF(rect()), m_symbolPixels, color);
    if (showsFocusRing(this))
        paintFocusRing(painter, QRectF(rect()), 5);
}

void SymbolButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SymbolButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace quorvane
