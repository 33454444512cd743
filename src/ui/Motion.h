#pragma once

#include <QtGlobal>

#include <functional>

class QEasingCurve;
class QPropertyAnimation;
class QWidget;

namespace quorvane {

// Whether the windows animate at all. A desktop with its animations turned
// off gets every change at once: fades, growing elements and scrolls alike
// take no time. Main thread only.
namespace Motion {

void setAnimationsOff(bool off);
bool animationsOff();
// `ms`, or 0 while animations are off.
int duration(int ms);

// Fades `window`'s opacity to `opacity` over `ms` along `curve`; `done`
// runs when the fade reaches its end, at once when there is no time to
// fade. The running fade, owned by the window, or none.
QPropertyAnimation* fadeOpacity(QWidget* window, qreal opacity, int ms, const QEasingCurve& curve,
                                std::function<void()> done = {});

} // namespace Motion

} // namespace quorvane
