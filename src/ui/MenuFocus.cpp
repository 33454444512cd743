#include "ui/MenuFocus.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace quorvane::MenuFocus {

namespace {

const char* const tellsFocusProperty = "quorvaneTellsFocusWhenClosed";

void tellFocusAgain()
{
    // Another menu still open (the one a submenu belonged to) has the keys.
    if (!QAccessible::isActive() || QApplication::activePopupWidget())
        return;
    QWidget* focus = QApplication::focusWidget();
    QAccessibleInterface* focused = focus ? QAccessible::queryAccessibleInterface(focus) : nullptr;
    if (!focused)
        return;
    // A widget whose keyboard is on a part of its own (a list on its row)
    // tells of that part.
    QAccessibleInterface* target = focused->focusChild() ? focused->focusChild() : focused;
    QAccessibleEvent event(target, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void tellFocusWhenClosed(QMenu& menu)
{
    if (menu.property(tellsFocusProperty).toBool())
        return;
    menu.setProperty(tellsFocusProperty, true);
    QObject::connect(&menu, &QMenu::aboutToHide, &menu, [] {
        // Once the menu is gone: Qt gives the keyboard back to the widget
        // that had it before without a word to a screen reader, which
        // would stay on the menu entry that went.
        QTimer::singleShot(0, qApp, &tellFocusAgain);
    });
}

void activateFirstEntry(QMenu& menu)
{
    tellFocusWhenClosed(menu);
    // Later: showing the menu would make no entry active again.
    QTimer::singleShot(0, &menu, [menu = QPointer<QMenu>(&menu)] {
        if (!menu || !menu->isVisible() || menu->activeAction())
            return;
        const QList<QAction*> actions = menu->actions();
        for (QAction* action : actions) {
            if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
                menu->setActiveAction(action);
                return;
            }
        }
    });
}

void activateFirstEntryUnlessPointer(QMenu& menu)
{
    tellFocusWhenClosed(menu);
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        activateFirstEntry(menu);
}

} // namespace quorvane::MenuFocus
