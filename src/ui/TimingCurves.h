#pragma once

#include <QEasingCurve>

namespace quorvane {

// The standard timing curves of the fades and scrolls, as cubic Béziers:
// ease-out starts fast and settles, ease-in starts slowly and leaves
// quickly, ease-in-out does both.
namespace TimingCurves {

const QEasingCurve& easeOut();
const QEasingCurve& easeIn();
const QEasingCurve& easeInOut();

} // namespace TimingCurves

} // namespace quorvane
