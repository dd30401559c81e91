#pragma once
#include <QRect>
#include <functional>
#include <optional>

class QAbstractAnimation;
class QWidget;

namespace orvid {

enum class TransitionOption {
    CrossDissolve,  // the old look fades out while the new one fades in
    FlipFromRight,  // the widget turns about its vertical axis: old look away, new look in
};

// Runs `animations` at once (they show, hide or change the widget), then animates the widget from
// how it looked before the call to how it looks after, over `seconds`, easing in and out. A
// widget hidden by `animations` stays on screen until its old look has gone, then is hidden.
//
// `completion` gets true when the animation ran to its end and false when it was cut short (a new
// transition on the same widget, or the widget destroyed). It is always called exactly once, from
// the event loop, never inside this call. A new transition on a widget starts from what the cut
// one showed at that moment, so two transitions started back to back play as one.
//
// The transition uses the widget's graphics effect while it runs and removes it at the end.
void transition(QWidget* widget, double seconds, TransitionOption option,
                const std::function<void()>& animations, std::function<void(bool finished)> completion = {});

// The option of the transition running on the widget, if any.
std::optional<TransitionOption> runningTransition(const QWidget* widget);

// Moves the widget from its current frame to `to` and back, easing in and out each way, forever,
// after an initial delay. The animation belongs to the widget and ends with it; the caller may
// also stop or delete it.
QAbstractAnimation* animateRepeatingAutoreverse(QWidget* widget, const QRect& to, double seconds,
                                                double delaySeconds);

}  // namespace orvid
