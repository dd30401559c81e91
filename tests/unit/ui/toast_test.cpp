/*
 * Tests showToast: the frames of its two forms, its label settings, a background alpha forced to
 * one half, three-line truncation, independent fade schedules, and removal when a fade ends, is
 * stopped or its view dies. ViewController::showToast is checked to place toasts over the
 * controller's root view. opacityOf reads the fade from the widget's QGraphicsOpacityEffect.
 * Removal is observed through QPointer going null.
 */
#include <QAbstractAnimation>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <memory>

#include "ViewTestSupport.h"
#include "ui/Label.h"
#include "ui/Toast.h"
#include "ui/ViewController.h"

using namespace orvid;
using orvid::test::childrenOfType;
using orvid::test::waitFor;

namespace {
// Real fades would take 6.5 s: every animation here runs at a fifth of its duration.
class ToastTest : public orvid::test::ViewTest {
protected:
    // At 0.2 the 6.5 s fade takes 1.3 s and the 4.0 s one 0.8 s.
    ToastTest() : ViewTest(0.2) {}

    // The toasts become children of this widget, so the returned pointer owns them too.
    std::unique_ptr<QWidget> makeView(int width, int height) {
        auto view = std::make_unique<QWidget>();
        view->resize(width, height);
        view->show();
        return view;
    }
};

// Null reads as 0, so a deleted toast counts as fully faded; a widget without an opacity effect
// counts as fully opaque.
double opacityOf(const QWidget* widget) {
    if (!widget) return 0.0;
    auto* effect = dynamic_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}
}  // namespace

TEST_F(ToastTest, BothFormsGetTheLabelSettingsAndTheirFrames) {
    auto view = makeView(375, 812);
    // With no size arguments this is the full-width form; the next call passes 60x50 for the sized
    // form.
    showToast(view.get(), "Full", QColor(205, 92, 92), Qt::white);
    showToast(view.get(), "Sized", QColor(0, 0, 255), QColor(10, 20, 30), 60, 50);
    const auto toasts = childrenOfType<Label>(view.get());
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[0]->geometry(), QRect(20, 712, 335, 50));
    EXPECT_EQ(toasts[1]->geometry(), QRect(158, 712, 60, 50));  // 157.5 on whole pixels
    for (const Label* toast : toasts) {
        // Both forms share these label settings; only text, colours and frame differ.
        EXPECT_EQ(toast->numberOfLines(), 3);
        EXPECT_EQ(toast->textAlignment(), Qt::AlignHCenter);
        EXPECT_DOUBLE_EQ(toast->cornerRadius(), 10);
        EXPECT_TRUE(toast->isVisible());
        EXPECT_DOUBLE_EQ(opacityOf(toast), 1.0);
    }
    EXPECT_EQ(toasts[0]->text(), "Full");
    EXPECT_EQ(toasts[0]->textColor(), QColor(Qt::white));
    EXPECT_EQ(toasts[1]->textColor(), QColor(10, 20, 30));
}

TEST_F(ToastTest, BackgroundAlphaIsReplacedNotMultiplied) {
    auto view = makeView(375, 812);
    // Opaque, half and zero alpha must all come out as 0.5, with the colour itself unchanged.
    for (const QColor& given : {QColor(205, 92, 92, 255), QColor(205, 92, 92, 128), QColor(205, 92, 92, 0)}) {
        showToast(view.get(), "x", given, Qt::white);
        const Label* toast = childrenOfType<Label>(view.get()).back();
        SCOPED_TRACE(given.alpha());
        EXPECT_NEAR(toast->backgroundColor().alphaF(), 0.5, 1e-4);  // Qt keeps 16 bits per component
        EXPECT_EQ(toast->backgroundColor().rgb(), QColor(205, 92, 92).rgb());
    }
}

TEST_F(ToastTest, ALongMessageIsCutAtThreeLinesWithAnEllipsis) {
    auto view = makeView(375, 812);
    // 47 characters repeated 8 times gives 376, far more than three lines fit in a 335-wide toast.
    const QString longMessage = QString("Move the document closer to the camera please. ").repeated(8);
    showToast(view.get(), longMessage, Qt::black, Qt::white);
    const QStringList lines = childrenOfType<Label>(view.get()).back()->displayedLines();
    ASSERT_EQ(lines.size(), 3);
    // QChar 0x2026 is the horizontal ellipsis character.
    EXPECT_TRUE(lines.back().endsWith(QChar(0x2026))) << lines.back().toStdString();
}

// The sized form fades over 4.0 s and the full-width one over 6.5 s: started together, both are
// on screen at first, the later one above, and the sized one goes first.
TEST_F(ToastTest, TwoToastsStackFadeOnTheirOwnScheduleAndAreRemoved) {
    auto view = makeView(375, 812);
    showToast(view.get(), "first", Qt::black, Qt::white);
    showToast(view.get(), "second", Qt::black, Qt::white, 60, 50);
    auto toasts = childrenOfType<Label>(view.get());
    ASSERT_EQ(toasts.size(), 2u);
    // QPointer goes null when the widget is deleted, which is how removal is detected.
    QPointer<QWidget> first = toasts[0], second = toasts[1];
    EXPECT_EQ(toasts[1]->text(), "second");  // children are listed bottom to top

    // At 0.2 speed the sized toast is gone after about 0.8 s, while the full one has 1.3 s; either
    // the sized toast is already gone or the first has begun fading.
    ASSERT_TRUE(waitFor([&] { return second.isNull() || opacityOf(first) < 0.9; }));
    if (second) {
        EXPECT_LT(opacityOf(second), opacityOf(first));  // the shorter fade is further along
    }
    // The shorter fade ends first, so the full-width toast must still exist at this point.
    ASSERT_TRUE(waitFor([&] { return second.isNull(); }));
    EXPECT_FALSE(first.isNull());
    ASSERT_TRUE(waitFor([&] { return first.isNull(); }));
    EXPECT_TRUE(childrenOfType<Label>(view.get()).empty());
}

TEST_F(ToastTest, AFadeCutShortStillRemovesTheToast) {
    auto view = makeView(375, 812);
    showToast(view.get(), "cut", Qt::black, Qt::white);
    QPointer<QWidget> toast = childrenOfType<Label>(view.get()).back();
    auto animations = toast->findChildren<QAbstractAnimation*>();
    ASSERT_FALSE(animations.isEmpty());
    animations.front()->stop();  // the outermost one: the delay and the fade
    // The toast leaves the view's children at once, while the widget itself is destroyed only once
    // events run.
    EXPECT_TRUE(childrenOfType<Label>(view.get()).empty());
    EXPECT_TRUE(waitFor([&] { return toast.isNull(); }));
}

TEST_F(ToastTest, AViewDestroyedBeforeItsToastsFadeTakesThemAlong) {
    auto view = makeView(375, 812);
    showToast(view.get(), "a", Qt::black, Qt::white);
    showToast(view.get(), "b", Qt::black, Qt::white, 60, 50);
    QPointer<QWidget> toast = childrenOfType<Label>(view.get()).back();
    orvid::test::spin(20);
    // Deleting the view deletes its child toasts immediately; the 1500 ms spin outlasts the 1.3 s
    // scaled fade.
    view.reset();
    EXPECT_TRUE(toast.isNull());
    orvid::test::spin(1500);  // past both fades' ends: nothing may call back into the dead toasts
}

TEST_F(ToastTest, AViewControllerShowsToastsOverItsRootView) {
    struct Screen : ViewController {};
    Screen screen;
    // 812x375 gives the same frame as the geometry case: 20, 375 - 100 = 275, 812 - 40 = 772.
    screen.present({812, 375});
    screen.showToast("warning", Qt::red, Qt::white);
    const auto toasts = childrenOfType<Label>(screen.view());
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0]->geometry(), QRect(20, 275, 772, 50));
    screen.dismiss();
}
