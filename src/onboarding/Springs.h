#pragma once

#include <QEasingCurve>

namespace quorvane {

// The two springs of the onboarding window as timed curves: the step spring
// for step changes and most elements, the livelier logo spring for the
// logo's arrival. Both settle with a small overshoot.
struct Spring {
    int durationMs;
    QEasingCurve curve;

    static Spring step();
    static Spring logo();
    // The spring of the check circle and the hold's confirmation.
    static Spring check();
};

} // namespace quorvane
