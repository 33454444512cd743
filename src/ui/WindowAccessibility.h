#pragma once

#include <QAccessible>

class QWidget;

namespace quorvane {

// Qt describes a top-level window made from a plain QWidget as a client
// area ("filler" to a screen reader), so the reader cannot tell our
// windows from a panel inside one. Installed once at start, before the
// first window is made, this gives each such window the role of what it
// is: a dialog, a passing notice, or a window. A widget that is a window
// only until it is put into one (a card, a logo) is then a part of it
// again.
void installWindowRoles();

// The role that installWindowRoles() gives `window`.
QAccessible::Role windowRole(const QWidget& window);

} // namespace quorvane
