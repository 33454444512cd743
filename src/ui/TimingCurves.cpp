/*
 * Builds each easing curve once, on first use, from its two Bézier control points and hands out a
 * reference to that one static object.
 */
#include "ui/TimingCurves.h"

#include <QPointF>

namespace quorvane::TimingCurves {

namespace {

QEasingCurve cubicBezier(QPointF c1, QPointF c2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The segment begins at (0, 0) by itself; ending at (1, 1) completes the curve.
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

} // namespace

const QEasingCurve& easeOut()
{
    static const QEasingCurve curve = cubicBezier(QPointF(0, 0), QPointF(0.58, 1));
    return curve;
}

const QEasingCurve& easeIn()
{
    static const QEasingCurve curve = cubicBezier(QPointF(0.42, 0), QPointF(1, 1));
    return curve;
}

const QEasingCurve& easeInOut()
{
    static const QEasingCurve curve = cubicBezier(QPointF(0.42, 0), QPointF(0.58, 1));
    return curve;
}

} // namespace quorvane::TimingCurves
