#pragma once

class QString;
class QWidget;

namespace quorvane {

// A notice that a screen reader reads out as it appears: a toast, a result
// line, an inline error. Its widget takes the alert role, named by its text
// (a label's text, else its accessible name). Each time it shows, the
// accessible alert event is sent; and since readers announce an alert that
// turns showing, which Qt reports for every widget shown except a tool-tip
// window, that too is reported where Qt leaves it out.
namespace AccessibleAlert {

// Gives `notice` the alert role; before it is first shown.
void attach(QWidget* notice);

// Shows `notice`; when it already shows (a line whose text was just set
// again), the reader is told again.
void show(QWidget* notice);

// Tells a screen reader `text` as an alert from the window of `within`,
// with nothing drawn: for a change the screen shows by itself (a row gone,
// rows chosen, a panel come up) that a reader would not hear of. Told
// again when said again.
void say(QWidget* within, const QString& text);

} // namespace AccessibleAlert

} // namespace quorvane
