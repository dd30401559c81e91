#include "ui/FlipAnimation.h"

#include <QPointer>
#include <QVariant>

#include "ui/QtRect.h"
#include "ui/ViewGeometry.h"
#include "ui/ViewTransitions.h"
#include "ui/flipView.h"

namespace orvid {

namespace {
constexpr double fadeInSeconds = 0.3;
constexpr double turnSeconds = 1.5;
constexpr double fadeOutSeconds = 1.0;
constexpr const char* generationProperty = "orvidFlipGeneration";

// Each flip numbers itself on the view, so the steps of an older flip stop when a newer one
// has cut its transitions short instead of hiding the pictogram in the middle of the new one.
class FlipSteps {
public:
    FlipSteps(flipView* view, std::function<void(bool)> ended)
        : view_(view), generation_(view->property(generationProperty).toInt() + 1), ended_(std::move(ended)) {
        view->setProperty(generationProperty, generation_);
    }

    void fadeIn() {
        view_->frontImage();
        view_->hide();
        transition(
            view_, fadeInSeconds, TransitionOption::CrossDissolve, [view = view_] { view->show(); },
            [steps = *this](bool) mutable { steps.turnOver(); });
    }

private:
    bool current() const { return view_ && view_->property(generationProperty).toInt() == generation_; }

    bool stopUnlessCurrent() {
        if (current()) return false;
        if (ended_) ended_(false);
        return true;
    }

    // Both turns start together: the second takes over the first at once, so the front turns
    // away and the back turns in over one turn's time.
    void turnOver() {
        if (stopUnlessCurrent()) return;
        flipView* view = view_;
        transition(view, turnSeconds, TransitionOption::FlipFromRight, [view] { view->hide(); });
        view->backImage();
        transition(
            view, turnSeconds, TransitionOption::FlipFromRight, [view] { view->show(); },
            [steps = *this](bool) mutable { steps.fadeOut(); });
    }

    void fadeOut() {
        if (stopUnlessCurrent()) return;
        flipView* view = view_;
        transition(
            view, fadeOutSeconds, TransitionOption::CrossDissolve, [view] { view->hide(); },
            [steps = *this](bool finished) {
                if (steps.ended_) steps.ended_(finished && steps.current());
            });
    }

    QPointer<flipView> view_;
    int generation_;
    std::function<void(bool)> ended_;
};
}  // namespace

void doFlipAnimation(flipView* flipImage, const Rect& rootFrame, std::function<void(bool finished)> ended) {
    if (!flipImage) return;
    flipImage->setGeometry(toQRect(ViewGeometry::flipFrame(rootFrame)));
    FlipSteps(flipImage, std::move(ended)).fadeIn();
}

}  // namespace orvid
