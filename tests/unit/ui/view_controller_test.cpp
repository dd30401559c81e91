/*
 * Tests how a ViewController moves through load, appear and disappear, how subviews are stacked
 * and taken off, and how a ProgressView limits and paints its value. RecordingScreen logs each
 * lifecycle callback, adds a Label each time it appears, and releases its view when it disappears.
 * This lets the tests check that each present and dismiss pair builds a fresh view at the
 * requested size. The subview test checks stacking order and that kept widgets survive
 * removeAllSubviews.
 */
#include <QPointer>
#include <cmath>
#include <string>
#include <vector>

#include "ViewTestSupport.h"
#include "ui/Label.h"
#include "ui/ProgressView.h"
#include "ui/ViewController.h"

using namespace orvid;
using orvid::test::waitFor;

namespace {
class ViewControllerTest : public orvid::test::ViewTest {};
class ProgressViewTest : public orvid::test::ViewTest {};

// A screen that, like both capture screens, drops its view when it disappears.
class RecordingScreen : public ViewController {
public:
    // The callback names in order, compared as a whole list against Events values so that a
    // repeated or missing callback fails the test.
    std::vector<std::string> events;
    // A QPointer becomes null when the released view deletes its children, so the test can read it
    // afterwards without it dangling.
    QPointer<Label> header;

protected:
    void viewDidLoad() override { events.push_back("load"); }
    void viewDidAppear() override {
        events.push_back("appear");
        // A new Label is made on each appearance; because the view is released on disappearance,
        // the second view ends up with exactly one Label (checked near the end of the first test).
        header = new Label;
        addSubview(view(), header);
    }
    void viewDidDisappear() override {
        events.push_back("disappear");
        dismiss();  // as the screens do: harmless once off screen
        // Releasing the view makes isViewLoaded false, so the next present calls viewDidLoad again
        // and logs a second "load".
        releaseView();
    }
};

using Events = std::vector<std::string>;
}  // namespace

TEST_F(ViewControllerTest, EachPresentationLoadsAppearsAndDisappearsOnceWithANewView) {
    RecordingScreen screen;
    EXPECT_FALSE(screen.isViewLoaded());
    screen.present({1280, 720});
    EXPECT_EQ(screen.events, (Events{"load", "appear"}));
    EXPECT_TRUE(screen.isPresented());
    EXPECT_EQ(screen.view()->size(), QSize(1280, 720));
    EXPECT_TRUE(screen.header->isVisible()) << "a view added on appearance is shown";
    screen.present({1280, 720});  // already on display: nothing happens again
    EXPECT_EQ(screen.events, (Events{"load", "appear"}));

    // Kept as a QPointer only to watch the first view get deleted after dismiss.
    QPointer<QWidget> firstView = screen.view();
    screen.dismiss();
    EXPECT_EQ(screen.events, (Events{"load", "appear", "disappear"}));
    EXPECT_FALSE(screen.isViewLoaded());
    // The deletion is polled with waitFor rather than checked at once.
    EXPECT_TRUE(waitFor([&] { return firstView.isNull(); })) << "the released view and its children go";

    // A different size shows that the new view takes the new size rather than reusing the old one.
    screen.present({375, 812});
    EXPECT_EQ(screen.events, (Events{"load", "appear", "disappear", "load", "appear"}));
    EXPECT_EQ(screen.view()->size(), QSize(375, 812));
    EXPECT_EQ(test::childrenOfType<Label>(screen.view()).size(), 1u);
    screen.dismiss();
}

TEST_F(ViewControllerTest, AScreenDestroyedOnDisplayTakesItsViewWithoutCallingBack) {
    QPointer<QWidget> view;
    {
        RecordingScreen screen;
        screen.present({800, 500});
        view = screen.view();
    }
    // Checked straight away, with no waitFor: destroying a presented screen deletes its view at
    // once.
    EXPECT_TRUE(view.isNull());
}

TEST_F(ViewControllerTest, SubviewsStackWhereTheyAreInsertedAndHiddenOnesStayHidden) {
    QWidget parent;
    auto *preview = new QWidget, *overlay = new QWidget, *bar = new QWidget, *header = new QWidget;
    auto* pictogram = new QWidget;
    pictogram->hide();
    addSubview(&parent, preview);
    addSubview(&parent, overlay);
    addSubview(&parent, pictogram);
    // Each insertion goes directly above overlay, so bar, inserted second, lands between overlay
    // and header.
    insertSubview(&parent, header, overlay);
    insertSubview(&parent, bar, overlay);  // above the overlay, so under the header
    // Children are listed from bottom to top of the stack.
    EXPECT_EQ(test::childrenOfType<QWidget>(&parent),
              (std::vector<QWidget*>{preview, overlay, bar, header, pictogram}));
    parent.show();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(pictogram->isHidden());

    // The screens keep some views across presentations: those are only taken off.
    QPointer<QWidget> gone = overlay;
    // Kept widgets are only detached (parent null); preview, overlay and header are deleted.
    removeAllSubviews(&parent, {bar, pictogram});
    EXPECT_TRUE(parent.children().isEmpty());
    EXPECT_TRUE(waitFor([&] { return gone.isNull(); }));
    EXPECT_EQ(bar->parent(), nullptr);
    addSubview(&parent, bar);
    addSubview(&parent, pictogram);
    // Re-added, bar shows again while the explicitly hidden pictogram stays hidden.
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(pictogram->isHidden());
}

TEST_F(ProgressViewTest, AProgressBarKeepsItsValueBetweenZeroAndOneAndFillsThatShare) {
    ProgressView bar;
    bar.resize(100, 4);
    bar.setProgressTintColor(QColor(205, 92, 92));
    struct Case {
        float given, kept;
    };
    // Values outside 0 to 1 are clamped, and NaN becomes 0.
    for (const Case& c : {Case{0.25f, 0.25f}, Case{-0.5f, 0.0f}, Case{1.5f, 1.0f}, Case{NAN, 0.0f}}) {
        bar.setProgress(c.given);
        EXPECT_EQ(bar.progress(), c.kept) << c.given;
    }
    bar.setProgress(0.25f);
    const QImage drawn = bar.grab().toImage();
    // At 0.25 on a 100-pixel bar the fill covers about x 0 to 25, so x 12 has the tint and x 60
    // the track.
    EXPECT_EQ(drawn.pixelColor(12, 2).rgb(), QColor(205, 92, 92).rgb());
    EXPECT_EQ(drawn.pixelColor(60, 2).rgb(), bar.trackTintColor().rgb());
}
