#include "onboarding/Springs.h"

namespace quorvane {

namespace {

QEasingCurve outBack(qreal overshoot)
{
    QEasingCurve curve(QEasingCurve::OutBack);
    curve.setOvershoot(overshoot);
    return curve;
}

} // namespace

// A response of 0.45 s with damping 0.82 settles in about half a second
// with a percent or two of overshoot.
Spring Spring::step()
{
    return {500, outBack(0.6)};
}

// Response 0.55 s, damping 0.78: a little longer and bouncier.
Spring Spring::logo()
{
    return {600, outBack(0.9)};
}

// Response 0.32 s, damping 0.9: quick, barely overshooting.
Spring Spring::check()
{
    return {340, outBack(0.3)};
}

} // namespace quorvane
