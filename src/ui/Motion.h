#pragma once

namespace quorvane {

// Whether the windows animate at all. A desktop with its animations turned
// off gets every change at once: fades, growing elements and scrolls alike
// take no time. Main thread only.
namespace Motion {

void setAnimationsOff(bool off);
bool animationsOff();
// `ms`, or 0 while animations are off.
int duration(int ms);

} // namespace Motion

} // namespace quorvane
