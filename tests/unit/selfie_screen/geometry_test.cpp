#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selfie/FaceMatchingRequest.h"
#include "selfie/SelfieScreenGeometry.h"

namespace orvid {
namespace {

using namespace selfiescreen;

void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 0.01);
    EXPECT_NEAR(actual.y, expected.y, 0.01);
    EXPECT_NEAR(actual.width, expected.width, 0.01);
    EXPECT_NEAR(actual.height, expected.height, 0.01);
}

TEST(SelfieScreenGeometry, ViewsOverA375By812CameraView) {
    const double w = 375, h = 812;
    const double marginX = 0.15 * w, marginY = 0.23 * h;  // the oval guide's margins
    expectRect(gifFrame(w, h), {131.25, 24.36, 112.5, 138.04});
    expectRect(labelFrame(w, h, h), {37.5, 655.85, 300, 81.2});
    expectRect(barFrame(marginX, marginY, h), {56.25, 186.76, 3, 457.16});
    EXPECT_NEAR(barFrame(marginX, marginY, h).x + barTravel(w, marginX), 318.75, 0.01);
    expectRect(loadingFrame(w, h), {155.5, 384, 64, 44});
}

// The buffer's left edge is the scene's top and its bottom edge the scene's left; the preview
// shows the scene upright and mirrored, so the scene's left lies on the view's right.
TEST(SelfieScreenGeometry, MarksLandWhereTheMirroredUprightPreviewShowsThem) {
    struct Case {
        FacePoint buffer;
        FacePoint view;
    };
    // A 960 x 540 buffer on a 270 x 480 view: half size.
    const std::vector<Case> cases{
        {{0, 0}, {270, 0}},        // scene top-left: view top-right
        {{0, 540}, {0, 0}},        // scene top-right: view top-left
        {{960, 0}, {270, 480}},    // scene bottom-left: view bottom-right
        {{480, 270}, {135, 240}},  // the centre stays
        {{100, 40}, {250, 50}},
    };
    for (const Case& c : cases) {
        const FacePoint p = markPosition(c.buffer, 960, 540, 270, 480);
        EXPECT_NEAR(p.x, c.view.x, 1e-9) << c.buffer.x << "," << c.buffer.y;
        EXPECT_NEAR(p.y, c.view.y, 1e-9) << c.buffer.x << "," << c.buffer.y;
    }
}

// The 540 x 960 upright preview in a window of another shape is drawn aspect-fill (one scale,
// centred, the overflow cut): the dots take its scale and offset, not one per axis.
TEST(SelfieScreenGeometry, MarksFollowTheAspectFillPreviewInAnyWindowShape) {
    struct Case {
        double viewWidth, viewHeight;
        FacePoint buffer, view;
    };
    const std::vector<Case> cases{
        // 375 x 812: scale 812 / 960, the preview 456.75 wide, 40.875 cut off each side.
        {375, 812, {480, 270}, {187.5, 406}},
        {375, 812, {0, 540}, {-40.875, 0}},
        {375, 812, {960, 0}, {415.875, 812}},
        // 1280 x 720, a landscape window: scale 1280 / 540, the preview 2275.56 high, centred.
        {1280, 720, {480, 270}, {640, 360}},
        {1280, 720, {0, 540}, {0, 360 - 480 * 1280.0 / 540}},
    };
    for (const Case& c : cases) {
        const FacePoint p = markPosition(c.buffer, 960, 540, c.viewWidth, c.viewHeight);
        EXPECT_NEAR(p.x, c.view.x, 1e-9) << c.viewWidth << "x" << c.viewHeight << " " << c.buffer.x << ","
                                         << c.buffer.y;
        EXPECT_NEAR(p.y, c.view.y, 1e-9) << c.viewWidth << "x" << c.viewHeight << " " << c.buffer.x << ","
                                         << c.buffer.y;
    }
}

TEST(SelfieScreenGeometry, PreviewIsTheTransposedBuffer) {
    // 3 x 2 buffer; each pixel's blue byte is 10 * column + row.
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            pixels.insert(pixels.end(), {static_cast<std::uint8_t>(10 * x + y), 0, 0, 255});
    const Image preview = previewImage(Image(3, 2, 4, pixels));
    ASSERT_EQ(preview.width(), 2);
    ASSERT_EQ(preview.height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(preview.data()[(y * 2 + x) * 4], 10 * y + x);
    EXPECT_TRUE(previewImage(Image()).empty());
}

Image tagged(int value) { return Image(1, 1, 4, {static_cast<std::uint8_t>(value), 0, 0, 255}); }

TEST(FaceMatchingRequestFiles, SelfieAndEveryPhotoNumberedByListAndPlace) {
    struct Case {
        FacePhotoMap photos;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases{
        {{}, {"slf"}},
        {{{"front", {{tagged(1), 0.5}, {tagged(2), 0.9}, {tagged(3), 0}}}},
         {"doc_1_1", "doc_1_2", "doc_1_3", "slf"}},
        {{{"a", {{tagged(1), 1}, {tagged(2), 1}}}, {"b", {{tagged(3), 1}, {tagged(4), 1}}}},
         {"doc_1_1", "doc_1_2", "doc_2_1", "doc_2_2", "slf"}},
        // An empty list still takes its number.
        {{{"a", {}}, {"b", {{tagged(3), 1}}}}, {"doc_2_1", "slf"}},
    };
    for (const Case& c : cases) {
        const auto files = FaceMatchingRequest::files(tagged(99), c.photos);
        std::vector<std::string> names;
        for (const auto& [name, image] : files) names.push_back(name);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(files.at("slf").data()[0], 99);
    }
    const auto files = FaceMatchingRequest::files(tagged(99), cases[2].photos);
    EXPECT_EQ(files.at("doc_1_2").data()[0], 2);
    EXPECT_EQ(files.at("doc_2_1").data()[0], 3);
}

}  // namespace
}  // namespace orvid
