#include "ui/AccessibleFactory.h"

#include <QList>

namespace quorvane {

void installAccessibleFactoryOnce(QAccessible::InterfaceFactory factory)
{
    // Widgets are made on the GUI thread only.
    static QList<QAccessible::InterfaceFactory> installed;
    if (installed.contains(factory))
        return;
    installed.append(factory);
    QAccessible::installFactory(factory);
}

} // namespace quorvane
