/*
 * Checks ViewGeometry's rectangle arithmetic for toasts, the flip pictogram and aspect-fill
 * previews against expected frames worked out by hand. Each test walks a table of cases.
 * SCOPED_TRACE labels the case so a failure names it, and expectRect then says which coordinate is
 * off.
 */
#include <gtest/gtest.h>

#include "ui/ViewGeometry.h"

using namespace orvid;

namespace {
// Compares the four fields one by one, each to within a few units in the last place, so a failing
// case reports the exact coordinate rather than a whole-rectangle mismatch.
void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_DOUBLE_EQ(actual.x, expected.x);
    EXPECT_DOUBLE_EQ(actual.y, expected.y);
    EXPECT_DOUBLE_EQ(actual.width, expected.width);
    EXPECT_DOUBLE_EQ(actual.height, expected.height);
}
}  // namespace

TEST(ToastFrame, FullWidthKeepsTwentyFromTheSidesAndSitsAHundredAboveTheBottom) {
    struct Case {
        double width, height;
        Rect expected;
    };
    // The full-width toast is inset 20 on each side, is 50 high and has its top at height minus
    // 100: 375 wide gives 375 - 40 = 335, and 812 high gives 812 - 100 = 712.
    for (const Case& c : {Case{375, 812, {20, 712, 335, 50}}, Case{1280, 720, {20, 620, 1240, 50}},
                          Case{812, 375, {20, 275, 772, 50}}}) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        expectRect(ViewGeometry::toastFrame(c.width, c.height), c.expected);
    }
}

TEST(ToastFrame, SizedIsCentredAcrossWithItsTopAHundredAboveTheBottomWhateverItsHeight) {
    struct Case {
        double width, height, toastWidth, toastHeight;
        Rect expected;
    };
    // x is (width - toastWidth) / 2: (375 - 60) / 2 = 157.5 and (375 - 61) / 2 = 157; y stays at
    // height minus 100 even for the 150-high toast.
    for (const Case& c :
         {Case{375, 812, 60, 50, {157.5, 712, 60, 50}}, Case{375, 812, 61, 150, {157, 712, 61, 150}},
          Case{1280, 720, 300, 20, {490, 620, 300, 20}}}) {
        SCOPED_TRACE(::testing::Message() << c.toastWidth << "x" << c.toastHeight);
        expectRect(ViewGeometry::toastFrame(c.width, c.height, c.toastWidth, c.toastHeight), c.expected);
    }
}

TEST(FlipFrame, HalfTheRootCentredInIt) {
    // 812 / 2 = 406 and 375 / 2 = 187.5, centred at (812 - 406) / 2 = 203 and (375 - 187.5) / 2 =
    // 93.75.
    expectRect(ViewGeometry::flipFrame({0, 0, 812, 375}), {203, 93.75, 406, 187.5});
    expectRect(ViewGeometry::flipFrame({0, 0, 1280, 720}), {320, 180, 640, 360});
    // A root that does not start at the origin moves the pictogram with it.
    expectRect(ViewGeometry::flipFrame({10, 20, 800, 400}), {210, 120, 400, 200});
}

TEST(AspectFillFrame, CoversTheBoundsKeepingProportionsAndCentred) {
    struct Case {
        const char* what;
        double imageWidth, imageHeight;
        Rect bounds, expected;
    };
    for (const Case& c : {
             // The scale is the larger of the two bound-to-image ratios: 400x200 in 100x100 takes
             // max(0.25, 0.5) = 0.5, giving 200x100 at x = (100 - 200) / 2 = -50; 100x200 in
             // 300x100 takes 3, giving 300x600 at y = -250; a zero-width image yields an empty
             // Rect{}.
             Case{"wide picture in a square: sides cut", 400, 200, {0, 0, 100, 100}, {-50, 0, 200, 100}},
             Case{"tall picture in a wide view: top and bottom cut",
                  100,
                  200,
                  {0, 0, 300, 100},
                  {0, -250, 300, 600}},
             Case{"same proportions: fills exactly", 1920, 1080, {0, 0, 1280, 720}, {0, 0, 1280, 720}},
             Case{"bounds away from the origin", 200, 100, {10, 20, 50, 50}, {-15, 20, 100, 50}},
             Case{"empty picture", 0, 100, {0, 0, 50, 50}, {}},
         }) {
        SCOPED_TRACE(c.what);
        expectRect(ViewGeometry::aspectFillFrame(c.imageWidth, c.imageHeight, c.bounds), c.expected);
    }
}

// The same picture pixels wherever the preview draws them: the picture's corners land on the
// frame's corners, and a rectangle keeps its proportions.
TEST(AspectFillRect, PlacesPicturePixelsWhereTheAspectFillFrameDrawsThem) {
    struct Case {
        const char* what;
        Rect pictureRect;
        double imageWidth, imageHeight;
        Rect bounds, expected;
    };
    for (const Case& c : {
             // 1024x768 in 1280x720 scales by max(1.25, 0.9375) = 1.25 to 1280x960 at y = -120, so
             // the word at (100, 200) lands at (125, -120 + 250 = 130) and is 50x25.
             Case{"the whole 4:3 picture in a 16:9 view", {0, 0, 1024, 768}, 1024, 768, {0, 0, 1280, 720},
                  {0, -120, 1280, 960}},
             Case{"a word of it", {100, 200, 40, 20}, 1024, 768, {0, 0, 1280, 720}, {125, 130, 50, 25}},
             Case{"a point in a portrait view", {640, 360, 0, 0}, 1280, 720, {0, 0, 480, 640},
                  {240, 320, 0, 0}},
             Case{"bounds away from the origin", {0, 0, 10, 10}, 200, 100, {10, 20, 50, 50},
                  {-15, 20, 5, 5}},
             Case{"empty picture", {0, 0, 10, 10}, 0, 100, {0, 0, 50, 50}, {}},
         }) {
        SCOPED_TRACE(c.what);
        expectRect(ViewGeometry::aspectFillRect(c.pictureRect, c.imageWidth, c.imageHeight, c.bounds),
                   c.expected);
    }
}
