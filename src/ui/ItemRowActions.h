#pragma once

#include <QAccessibleActionInterface>
#include <QString>
#include <QStringList>

namespace quorvane {

// What a screen reader says of the actions every item row offers (the
// picker's rows and the board panel's alike), and the keys that do them.
namespace ItemRowActions {

// Empty for an action rows do not share.
inline QString description(const QString& action)
{
    if (action == QAccessibleActionInterface::pressAction())
        return QStringLiteral("Paste this item");
    if (action == QAccessibleActionInterface::showMenuAction())
        return QStringLiteral("Show the item's menu");
    if (action == QAccessibleActionInterface::toggleAction())
        return QStringLiteral("Select or deselect this item");
    return {};
}

inline QStringList keyBindings(const QString& action)
{
    if (action == QAccessibleActionInterface::showMenuAction())
        return {QStringLiteral("Menu"), QStringLiteral("Shift+F10")};
    return {};
}

} // namespace ItemRowActions
} // namespace quorvane
