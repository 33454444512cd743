#pragma once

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

} // namespace AccessibleAlert

} // namespace quorvane
