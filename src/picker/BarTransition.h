#pragma once

class QWidget;

namespace quorvane {

// How the elements that come and go with the picker's state (the footer,
// the multi-select bar, the "Saved" mark) appear and leave: growing from
// 96 % while fading in (ease-out), and fading out (ease-in) before they
// hide. The animation is the widget's own child, so it ends with the
// widget. A duration of 0, or animations turned off, shows or hides at
// once.
namespace BarTransition {

void show(QWidget* widget, int ms);
void hide(QWidget* widget, int ms);
bool isRunning(const QWidget* widget);

} // namespace BarTransition

} // namespace quorvane
