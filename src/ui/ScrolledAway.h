#pragma once

#include <QAbstractScrollArea>
#include <QRect>
#include <QVariant>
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

// A widget that, while it shows, covers what its parent holds beneath it
// (a dialog card over a panel): what lies under it is out of a reader's
// reach until it goes, as it is out of the pointer's.
inline constexpr const char* coverProperty = "quorvaneCoversSiblings";
inline void markAsCover(QWidget* cover) { cover->setProperty(coverProperty, true); }

// Whether a shown cover lies above `widget` or one of its parents.
inline bool isCovered(const QWidget* widget)
{
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (!parent)
            break;
        // Children are stacked in the order they are listed, the last on top.
        bool above = false;
        for (const QObject* child : parent->children()) {
            if (child == w) {
                above = true;
                continue;
            }
            const auto* sibling = above && child->isWidgetType() ? static_cast<const QWidget*>(child) : nullptr;
            if (sibling && sibling->isVisible() && sibling->property(coverProperty).toBool())
                return true;
        }
    }
    return false;
}

// Out of a reader's reach: scrolled out of view, or under a cover.
inline bool isOutOfReach(const QWidget* widget) { return isScrolledAway(widget) || isCovered(widget); }

} // namespace quorvane
