/*
 * Keeps one process-wide time scale and builds Qt easing curves from cubic Bézier control points.
 */
#include "ui/AnimationTiming.h"

#include <QPointF>
#include <algorithm>
#include <atomic>
#include <cmath>

namespace orvid {

namespace {
// Atomic, so it may be set and read on different threads without a data race.
std::atomic<double> scale{1.0};

QEasingCurve cubicBezier(QPointF first, QPointF second) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(first, second, QPointF(1, 1));
    return curve;
}
}  // namespace

// A zero or negative factor falls back to 1.
void AnimationTiming::setTimeScale(double factor) { scale = factor > 0 ? factor : 1.0; }

double AnimationTiming::timeScale() { return scale; }

int AnimationTiming::milliseconds(double seconds) {
    const double scaled = std::max(0.0, seconds) * 1000.0 * scale;
    // For example, 0.3 s at scale 0.5 gives 150 ms, and 0 s still gives 1.
    return std::max(1, static_cast<int>(std::lround(scaled)));
}

QEasingCurve AnimationTiming::easeInOut() { return cubicBezier({0.42, 0}, {0.58, 1}); }

QEasingCurve AnimationTiming::easeOut() { return cubicBezier({0, 0}, {0.58, 1}); }

}  // namespace orvid
