#pragma once

#include <QAccessible>

namespace quorvane {

// Adds `factory` to the ones Qt asks for a widget's accessible description,
// once per process however often the widgets that need it are made. Qt asks
// the factories in the order they were added.
void installAccessibleFactoryOnce(QAccessible::InterfaceFactory factory);

} // namespace quorvane
