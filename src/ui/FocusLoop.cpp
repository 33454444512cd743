#include "ui/FocusLoop.h"

#include <QList>
#include <QWidget>

namespace quorvane {

namespace {

bool stopsOnTab(const QWidget* widget, const QWidget* card)
{
    // A widget that hands its focus to another (a scroll area's viewport)
    // is that other's stop, not one of its own.
    return widget != card && card->isAncestorOf(widget) && !widget->focusProxy()
           && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isVisible()
           && widget->isEnabled();
}

// The card's stops in the window's focus order, which is the order in which
// the card laid out its controls.
QList<QWidget*> stopsOf(QWidget* card)
{
    QList<QWidget*> stops;
    QWidget* const start = card->window();
    QWidget* widget = start;
    do {
        if (stopsOnTab(widget, card))
            stops.append(widget);
        widget = widget->nextInFocusChain();
    } while (widget && widget != start);
    return stops;
}

} // namespace

bool FocusLoop::step(QWidget* card, bool forward)
{
    if (!card)
        return false;
    const QList<QWidget*> stops = stopsOf(card);
    if (stops.isEmpty())
        return false;
    const qsizetype at = stops.indexOf(card->window()->focusWidget());
    qsizetype next;
    if (at < 0)
        next = forward ? 0 : stops.size() - 1;
    else
        next = (at + (forward ? 1 : stops.size() - 1)) % stops.size();
    stops[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace quorvane
