/*
 * A fixed-size button whose enter, leave and drag flags are turned into a DropTargetLook state at
 * each paint. The setters store a flag and request a repaint, and clicks are left to whoever
 * connects to the button.
 */
#include "report/ScreenshotAddTile.h"

#include "report/DropTargetLook.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QPainter>

namespace quorvane {

ScreenshotAddTile::ScreenshotAddTile(QWidget* parent)
    : QAbstractButton(parent)
{
    setFixedSize(48, 48);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Add another screenshot"));
    setAccessibleName(QStringLiteral("Add another screenshot"));
    // update() has several overloads, so the one without arguments is picked by name. Colours are
    // read while painting, so a repaint is enough to follow the theme.
    connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void ScreenshotAddTile::setDropTargeted(bool targeted)
{
    m_targeted = targeted;
    update();
}

void ScreenshotAddTile::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ScreenshotAddTile::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ScreenshotAddTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const DropTargetLook::State state = DropTargetLook::stateFor(m_targeted, m_hovered);
    DropTargetLook::paint(painter, QRectF(rect()), state);
    const QPixmap plus =
        SymbolIcons::pixmap(QStringLiteral("plus"), QSize(14, 14), DropTargetLook::symbolColor(state), devicePixelRatioF());
    // Half the 14-pixel icon is 7, so it starts at 24 - 7 = 17.
    painter.drawPixmap(QPointF(width() / 2.0 - 7, height() / 2.0 - 7), plus);
}

} // namespace quorvane
