/*
 * Tests transition(), which animates a widget while applying a change block such as hide or show,
 * reports the active option through runningTransition, and calls a completion with whether the
 * transition finished. The fixture runs animations at a fifth of their duration in a 400x300
 * window holding a 100x80 child. recordInto collects every completion call, so the tests can check
 * that each completion fires exactly once and with the right flag. The last test covers
 * animateRepeatingAutoreverse and its ownership by the widget.
 */
#include <QAbstractAnimation>
#include <QPointer>
#include <memory>
#include <vector>

#include "ViewTestSupport.h"
#include "ui/ViewTransitions.h"

using namespace orvid;
using orvid::test::waitFor;

namespace {
class TransitionTest : public orvid::test::ViewTest {
protected:
    // At 0.2 speed a 1.0 s transition lasts 0.2 s.
    TransitionTest() : ViewTest(0.2) {}

    void SetUp() override {
        ViewTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        child = new QWidget(window.get());
        child->setGeometry(50, 50, 100, 80);
        child->setAutoFillBackground(true);
        window->show();
    }

    // Records every call of a completion.
    std::function<void(bool)> recordInto(std::vector<bool>& calls) {
        // calls is captured by reference, so the vector must outlive the transition; each test
        // keeps it alive until the completion has run.
        return [&calls](bool finished) { calls.push_back(finished); };
    }

    std::unique_ptr<QWidget> window;
    QWidget* child = nullptr;
};
}  // namespace

TEST_F(TransitionTest, HidingKeepsTheWidgetOnScreenUntilTheEndThenCompletesOnceFinished) {
    // Both options must keep the same rules for visibility, completion and cleanup.
    for (TransitionOption option : {TransitionOption::CrossDissolve, TransitionOption::FlipFromRight}) {
        SCOPED_TRACE(static_cast<int>(option));
        child->show();
        std::vector<bool> calls;
        transition(
            child, 1.0, option, [this] { child->hide(); }, recordInto(calls));
        EXPECT_TRUE(calls.empty()) << "never called inside the call";
        EXPECT_TRUE(child->isVisible()) << "the old look must stay to fade or turn away";
        EXPECT_EQ(runningTransition(child), option);
        ASSERT_TRUE(waitFor([&] { return !calls.empty(); }));
        EXPECT_EQ(calls, std::vector<bool>{true});
        EXPECT_TRUE(child->isHidden());
        // Once finished, no transition is reported running and the graphics effect used for the
        // animation has been removed.
        EXPECT_EQ(runningTransition(child), std::nullopt);
        EXPECT_EQ(child->graphicsEffect(), nullptr);
        // Spinning on after the end proves the completion does not fire a second time.
        orvid::test::spin(30);
        EXPECT_EQ(calls.size(), 1u);
    }
}

TEST_F(TransitionTest, ShowingAHiddenWidgetEndsVisible) {
    child->hide();
    std::vector<bool> calls;
    transition(
        child, 0.3, TransitionOption::CrossDissolve, [this] { child->show(); }, recordInto(calls));
    // Unlike hiding, showing takes effect immediately when transition() is called.
    EXPECT_TRUE(child->isVisible());
    ASSERT_TRUE(waitFor([&] { return !calls.empty(); }));
    EXPECT_EQ(calls, std::vector<bool>{true});
    EXPECT_TRUE(child->isVisible());
}

// A new transition cuts the running one short: the old completion gets false, the new one true,
// each once, and the end state is the new transition's.
TEST_F(TransitionTest, ANewTransitionCutsTheRunningOneShort) {
    std::vector<bool> first, second;
    transition(
        child, 1.5, TransitionOption::FlipFromRight, [this] { child->hide(); }, recordInto(first));
    // Started while the first is still running, so the first is cut short and its completion
    // receives false.
    transition(
        child, 1.5, TransitionOption::FlipFromRight, [this] { child->show(); }, recordInto(second));
    EXPECT_EQ(runningTransition(child), TransitionOption::FlipFromRight);
    ASSERT_TRUE(waitFor([&] { return !second.empty(); }));
    EXPECT_EQ(first, std::vector<bool>{false});
    EXPECT_EQ(second, std::vector<bool>{true});
    EXPECT_TRUE(child->isVisible());
}

TEST_F(TransitionTest, AWidgetDestroyedMidwayGetsItsCompletionOnceUnfinished) {
    std::vector<bool> calls;
    transition(
        child, 1.0, TransitionOption::CrossDissolve, [this] { child->hide(); }, recordInto(calls));
    // Deleting the widget mid-way must still call the completion exactly once, with false.
    delete child;
    child = nullptr;
    ASSERT_TRUE(waitFor([&] { return !calls.empty(); }));
    // 300 ms is past the 1.0 s transition's scaled 0.2 s end.
    orvid::test::spin(300);  // past the transition's end
    EXPECT_EQ(calls, std::vector<bool>{false});
}

TEST_F(TransitionTest, ACompletionMayStartTheNextTransitionOnTheSameWidget) {
    std::vector<int> steps;
    transition(
        child, 0.3, TransitionOption::CrossDissolve, [this] { child->hide(); },
        [&](bool) {
            steps.push_back(1);
            transition(
                child, 0.3, TransitionOption::CrossDissolve, [this] { child->show(); },
                [&](bool finished) { steps.push_back(finished ? 2 : -2); });
        });
    ASSERT_TRUE(waitFor([&] { return steps.size() == 2; }));
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
    EXPECT_TRUE(child->isVisible());
}

// The scanning bar: down by a distance and back, again and again, after its delay.
TEST_F(TransitionTest, ARepeatingAnimationGoesToItsTargetAndBackForever) {
    // The bar keeps its x and its 320x3 size and moves only vertically, from y 50 to 250.
    const QRect start(40, 50, 320, 3), end(40, 250, 320, 3);
    child->setGeometry(start);
    QPointer<QAbstractAnimation> animation = animateRepeatingAutoreverse(child, end, 2.5, 0.25);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // A 20 px tolerance allows for polling missing the exact ends; two rounds show the motion
        // repeats.
        ASSERT_TRUE(waitFor([&] { return child->y() >= end.y() - 20; }));
        EXPECT_EQ(child->x(), start.x());
        EXPECT_EQ(child->width(), start.width());
        ASSERT_TRUE(waitFor([&] { return child->y() <= start.y() + 20; }));
    }
    // Still running after two full rounds, so the animation never stops by itself.
    EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
    delete child;  // the animation belongs to the widget
    child = nullptr;
    // QPointer going null shows the animation was deleted together with the widget.
    EXPECT_TRUE(animation.isNull());
}
