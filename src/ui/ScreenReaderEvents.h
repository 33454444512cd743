#pragma once

#include <QAccessible>

namespace quorvane::ScreenReaderEvents {

// A kind of event a screen reader is not to be sent: true for those kept back.
using Rule = bool (*)(const QAccessibleEvent& event);

// Puts the program's filter between its widgets and the screen reader's
// bridge, once per process; later calls change nothing. From then on a
// control that nobody can see does not tell its name or description as
// they are set: a window built before it first shows names each of its
// parts, and a reader listening to every change would hear them all, as if
// the keyboard had passed over each one. The name is read when the control
// shows, as always.
void install();
// Also keeps back what `rule` matches; installs the filter if needed.
void silence(Rule rule);
// Whether the filter lets `event` through to the bridge.
bool passes(const QAccessibleEvent& event);

} // namespace quorvane::ScreenReaderEvents
