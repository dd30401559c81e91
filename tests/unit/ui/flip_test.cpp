/*
 * Checks flipView and doFlipAnimation on the offscreen platform: which card picture each side
 * shows, the frame colour read from the corners_color setting at that moment, where the flip moves
 * the view, the order of its transitions, and how a flip ends when a newer one replaces it or its
 * view is deleted. A side is recognised by comparing the shown image byte for byte with the
 * library's two card pictures. FlipAnimationTest runs animations at a quarter of their time and
 * samples the running transition, visibility and side while spinning the event loop, recording
 * only changes.
 */
#include <QImage>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "ViewTestSupport.h"
#include "core/SdkSetting.h"
#include "ui/FlipAnimation.h"
#include "ui/FrameworkResources.h"
#include "ui/ImageView.h"
#include "ui/ViewTransitions.h"
#include "ui/flipView.h"

using namespace orvid;
using orvid::test::waitFor;

namespace {
class CornersColor {
public:
    // Sets the setting for one scope and restores the former value on destruction, so a colour
    // never leaks into later tests.
    explicit CornersColor(const std::string& text) : former_(SdkSetting::shared().corners_color.get()) {
        SdkSetting::shared().corners_color.set(text);
    }
    ~CornersColor() { SdkSetting::shared().corners_color.set(former_); }

private:
    std::string former_;
};

Image picture(const char* name) {
    // An empty Image when the resource is not found.
    const std::string path = frameworkResourcePath(name, "png");
    return path.empty() ? Image() : ImageView::fromQImage(QImage(QString::fromStdString(path)));
}

bool samePixels(const Image& a, const Image& b) {
    // Sizes and channel counts first, then every byte of a's data against b's.
    return a.width() == b.width() && a.height() == b.height() && a.channels() == b.channels() &&
           std::equal(a.data(), a.data() + a.byteCount(), b.data());
}

enum class Side { None, Front, Back };

Side sideShown(const flipView& view) {
    // Loaded once per process.
    static const Image front = picture("card_withoutframe"), back = picture("card_back_withoutframe");
    const Image& shown = view.imageView()->image();
    if (samePixels(shown, front)) return Side::Front;
    if (samePixels(shown, back)) return Side::Back;
    // An empty view, or any other picture, counts as neither side.
    return Side::None;
}

class FlipViewTest : public orvid::test::ViewTest {
protected:
    explicit FlipViewTest(double scale = 1.0) : ViewTest(scale) {}
    void SetUp() override {
        ViewTest::SetUp();
        // With both pictures missing they would be two empty images and an empty view would read
        // as the front.
        ASSERT_FALSE(picture("card_withoutframe").empty()) << "the card pictures are library resources";
        ASSERT_FALSE(picture("card_back_withoutframe").empty());
    }
};

// The whole flip at a quarter of its 2.8 s.
class FlipAnimationTest : public FlipViewTest {
protected:
    // At 0.25 the 2.8 s flip takes about 0.7 s.
    FlipAnimationTest() : FlipViewTest(0.25) {}
    void SetUp() override {
        FlipViewTest::SetUp();
        root = std::make_unique<QWidget>();
        root->resize(812, 375);
        flipImage = new flipView({50, 50, 200, 160}, root.get());
        // Starts hidden; the flip's first step fades it in.
        flipImage->hide();
        root->show();
    }

    std::unique_ptr<QWidget> root;
    flipView* flipImage = nullptr;
};

// One step of the flip as seen from outside: the transition running, whether the pictogram is
// hidden, and the side it shows.
struct Phase {
    std::optional<TransitionOption> transition;
    bool hidden;
    Side side;
    // Defaulted equality lets EXPECT_EQ compare whole phase lists; the operator below prints them
    // on failure.
    bool operator==(const Phase&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Phase& phase) {
    // Indexed by Side's value: None 0, Front 1, Back 2.
    const char* sides[] = {"none", "front", "back"};
    out << "{"
        << (!phase.transition                                      ? "no transition"
            : *phase.transition == TransitionOption::CrossDissolve ? "dissolve"
                                                                   : "flip")
        << ", " << (phase.hidden ? "hidden" : "shown") << ", " << sides[static_cast<int>(phase.side)] << "}";
    return out;
}
}  // namespace

TEST_F(FlipViewTest, ThePictureKeepsItsCreationFrameWhenTheViewMovesAndGrows) {
    CornersColor color("#CD5C5C");
    flipView view({50, 50, 200, 160});
    EXPECT_EQ(view.geometry(), QRect(50, 50, 200, 160));
    EXPECT_EQ(view.imageView()->geometry(), QRect(0, 0, 200, 160));
    EXPECT_TRUE(view.imageView()->image().empty());
    EXPECT_EQ(view.imageView()->contentMode(), ImageView::ContentMode::ScaleToFill);
    // #CD5C5C is 205, 92, 92, drawn at alpha 0.7.
    EXPECT_EQ(view.backgroundColor().rgb(), QColor(205, 92, 92).rgb());
    EXPECT_NEAR(view.backgroundColor().alphaF(), 0.7, 1e-4);

    // The view is centred in 812 x 375 at half its size: 406 x 187.5 at (812 − 406) / 2 = 203 and
    // (375 − 187.5) / 2 = 93.75.
    doFlipAnimation(&view, {0, 0, 812, 375});
    EXPECT_EQ(view.geometry(), QRect(203, 94, 406, 187));  // (203, 93.75, 406, 187.5): edges rounded
    EXPECT_EQ(view.imageView()->geometry(), QRect(0, 0, 200, 160));
}

TEST_F(FlipViewTest, EachSideShowsItsPictureOnTheFrameColourConfiguredNow) {
    flipView view({50, 50, 200, 160});
    struct Case {
        const char* colour;
        void (flipView::*side)();
        Side shown;
        QColor expected;
    };
    // A pointer to member picks the side; an empty colour string leaves the frame black.
    for (const Case& c : {Case{"#00FF00", &flipView::frontImage, Side::Front, QColor(0, 255, 0)},
                          Case{"#0000ff", &flipView::backImage, Side::Back, QColor(0, 0, 255)},
                          Case{"", &flipView::frontImage, Side::Front, QColor(0, 0, 0)}}) {
        SCOPED_TRACE(c.colour);
        CornersColor color(c.colour);
        (view.*c.side)();
        EXPECT_EQ(sideShown(view), c.shown);
        EXPECT_EQ(view.backgroundColor().rgb(), c.expected.rgb());
        EXPECT_NEAR(view.backgroundColor().alphaF(), 0.7, 1e-4);
    }
}

// Fade in on the front, turn over to the back, fade out; hidden at the end, showing the back.
// Between two steps the event loop may run with no transition on the pictogram: those moments
// show nothing new and are not recorded.
TEST_F(FlipAnimationTest, FadesInTurnsOverToTheBackAndFadesOutInThatOrder) {
    std::vector<bool> ended;
    std::vector<Phase> phases;
    doFlipAnimation(flipImage, {0, 0, 812, 375}, [&](bool finished) { ended.push_back(finished); });
    // The view is moved at once, before any step runs.
    EXPECT_EQ(flipImage->geometry(), QRect(203, 94, 406, 187));
    ASSERT_TRUE(waitFor(
        [&] {
            const Phase now{runningTransition(flipImage), flipImage->isHidden(), sideShown(*flipImage)};
            // Kept only while a transition runs and when it differs from the last recorded phase.
            if (now.transition && (phases.empty() || !(phases.back() == now))) phases.push_back(now);
            return !ended.empty();
        },
        10000));
    const std::vector<Phase> expected{
        {TransitionOption::CrossDissolve, false, Side::Front},
        {TransitionOption::FlipFromRight, false, Side::Back},
        {TransitionOption::CrossDissolve, false, Side::Back},
    };
    EXPECT_EQ(phases, expected);
    EXPECT_EQ(ended, std::vector<bool>{true});
    // At the end: no transition, hidden, showing the back.
    EXPECT_EQ((Phase{runningTransition(flipImage), flipImage->isHidden(), sideShown(*flipImage)}),
              (Phase{std::nullopt, true, Side::Back}));
}

TEST_F(FlipAnimationTest, ANewerFlipTakesOverAndTheOlderOneStops) {
    std::vector<bool> first, second;
    doFlipAnimation(flipImage, {0, 0, 812, 375}, [&](bool finished) { first.push_back(finished); });
    // The second flip starts only once the first has reached the turn-over.
    ASSERT_TRUE(waitFor([&] { return runningTransition(flipImage) == TransitionOption::FlipFromRight; }));
    doFlipAnimation(flipImage, {0, 0, 812, 375}, [&](bool finished) { second.push_back(finished); });
    bool hiddenDuringTheNewFlip = false;
    ASSERT_TRUE(waitFor([&] {
        // The new flip hides the pictogram itself as each step begins, until the step's transition
        // shows it, and at its very end, showing the back. Hidden with no transition running while
        // the front is still up, it was hidden by the old flip's steps.
        if (second.empty() && flipImage->isHidden() && !runningTransition(flipImage) &&
            sideShown(*flipImage) == Side::Front)
            hiddenDuringTheNewFlip = true;
        return !second.empty();
    }));
    // The replaced flip reports once, unfinished; the newer once, finished.
    EXPECT_EQ(first, std::vector<bool>{false});
    EXPECT_EQ(second, std::vector<bool>{true});
    EXPECT_FALSE(hiddenDuringTheNewFlip);
    EXPECT_TRUE(flipImage->isHidden());
    EXPECT_EQ(sideShown(*flipImage), Side::Back);
}

TEST_F(FlipAnimationTest, APictogramDestroyedMidwayEndsTheFlipUnfinished) {
    std::vector<bool> ended;
    doFlipAnimation(flipImage, {0, 0, 812, 375}, [&](bool finished) { ended.push_back(finished); });
    ASSERT_TRUE(waitFor([&] { return runningTransition(flipImage) == TransitionOption::FlipFromRight; }));
    // Deleted mid-turn; the pointer is cleared so nothing later touches the gone view.
    delete flipImage;
    flipImage = nullptr;
    ASSERT_TRUE(waitFor([&] { return !ended.empty(); }));
    // Waits past the flip's scheduled end, so a second report would show.
    orvid::test::spin(800);  // past the flip's end
    EXPECT_EQ(ended, std::vector<bool>{false});
}
