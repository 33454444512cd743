#pragma once

class QWidget;

namespace quorvane {

// How the elements that come and go with a window's state (a picker's
// footer and bars, a board panel's dialogs and rail) appear and leave. An
// element comes in fading in, as it grows from 96 % or moves in from an
// edge of its parent where asked (ease-out), and leaves fading out, where
// asked while moving out to an edge (ease-in), before it hides. The animation is the
// widget's own child, so it ends with the widget. A duration of 0,
// animations turned off, or a window not on screen shows or hides at once.
namespace Transition {

enum class Entrance { grow, fade, fromTrailing, fromBottom, fromTop };
enum class Exit { fade, toTrailing, toBottom, toTop };

// A leaving element called back comes back from where it is.
void show(QWidget* widget, int ms, Entrance entrance = Entrance::grow);
void hide(QWidget* widget, int ms, Exit exit = Exit::fade);
// Shows or hides as a state says.
void setShown(QWidget* widget, bool shown, int ms, Entrance entrance, Exit exit);
bool isRunning(const QWidget* widget);
// Still drawn, but on its way out: what it shows is no longer current.
bool isLeaving(const QWidget* widget);

} // namespace Transition

} // namespace quorvane
