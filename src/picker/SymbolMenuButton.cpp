#include "picker/SymbolMenuButton.h"

#include "ui/FocusRing.h"
#include "ui/MenuFocus.h"
#include "ui/Theme.h"
#include "ui/PickerPainting.h"

#include <QEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QPainter>

#include <utility>

namespace quorvane {

SymbolMenuButton::SymbolMenuButton(const QString& symbol, qreal symbolPixels, QWidget* parent)
    : QToolButton(parent)
    , m_symbol(symbol)
    , m_symbolPixels(symbolPixels)
    , m_menu(new QMenu(this))
{
    // Reached by the keyboard's own moves (F6, Tab among its neighbours),
    // never taken by a click.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAutoRaise(true);
    // Not the tool button's own menu: a screen reader cannot open one that
    // pops up on the press, while a click reaches every user alike.
    connect(this, &QToolButton::clicked, this, &SymbolMenuButton::openMenu);
}

void SymbolMenuButton::openMenu()
{
    m_menu->popup(mapToGlobal(QPoint(0, height() + 2)));
    // From the keyboard or a screen reader, the first entry is where the
    // keys are.
    if (!std::exchange(m_pressedByPointer, false))
        MenuFocus::activateFirstEntry(*m_menu);
}

void SymbolMenuButton::mousePressEvent(QMouseEvent* event)
{
    m_pressedByPointer = true;
    QToolButton::mousePressEvent(event);
}

void SymbolMenuButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The click, if the release made one, has opened the menu by now.
    QToolButton::mouseReleaseEvent(event);
    m_pressedByPointer = false;
}

bool SymbolMenuButton::event(QEvent* event)
{
    // Only a symbol shows: its tooltip is what a screen reader reads out.
    if (event->type() == QEvent::ToolTipChange)
        setAccessibleName(toolTip());
    return QToolButton::event(event);
}

void SymbolMenuButton::setSymbol(const QString& symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

void SymbolMenuButton::setTint(const std::optional<QColor>& tint)
{
    if (m_tint == tint)
        return;
    m_tint = tint;
    update();
}

void SymbolMenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool lit = underMouse() || isDown() || hasFocus();
    const QColor color = m_tint ? *m_tint : (lit ? Theme::primaryText() : Theme::metadataText());
    PickerPainting::drawSymbol(painter, m_symbol, QRectF(rect()), m_symbolPixels, color);
    if (showsFocusRing(this))
        paintFocusRing(painter, QRectF(rect()), 5);
}

} // namespace quorvane
