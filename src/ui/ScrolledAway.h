#pragma once

#include <QAbstractScrollArea>
#include <QRect>
#include <QWidget>

namespace quorvane {

// Whether `widget` lies in a scroll area's content but wholly outside what
// the area shows: Qt's accessibility reports such a widget as showing, a
// screen reader should not.
inline bool isScrolledAway(const QWidget* widget)
{
    if (!widget || !widget->isVisible())
        return false;
    const QRect own(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w)) {
            const QWidget* port = area->viewport();
            if (port->isAncestorOf(widget) && !QRect(port->mapToGlobal(QPoint(0, 0)), port->size()).intersects(own))
                return true;
        }
    return false;
}

} // namespace quorvane
