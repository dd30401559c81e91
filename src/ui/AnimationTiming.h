#pragma once
#include <QEasingCurve>

namespace orvid {

// Durations and timing curves of every view animation. The time scale stays 1 in a product; a
// test may shorten every animation at once without changing the durations the code asks for.
class AnimationTiming {
public:
    static void setTimeScale(double factor);
    static double timeScale();
    // A duration in seconds as Qt's milliseconds, scaled, never less than 1.
    static int milliseconds(double seconds);

    // The platform curves: slow start and end, and fast start with a slow end.
    static QEasingCurve easeInOut();
    static QEasingCurve easeOut();
};

}  // namespace orvid
