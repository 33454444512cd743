#include "ui/MenuFocus.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace quorvane::MenuFocus {

void activateFirstEntry(QMenu& menu)
{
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
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        activateFirstEntry(menu);
}

} // namespace quorvane::MenuFocus
