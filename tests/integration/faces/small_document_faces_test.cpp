// The holder's photo of a document filmed small (a card across half of a portrait frame, as a
// phone held upright films it), found by the real dlib models once the document's area is known.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "platform/image/ImageCv.h"
#include "platform/face/orvFaceDetector.h"

namespace {

using namespace orvid;

Image projectFile(const std::string& path) {
    return Image::fromFile(std::string(ORVID_SOURCE_DIR) + "/" + path);
}

// The bundled passport page scaled to `pageWidth` pixels and laid on a black portrait frame.
Image passportInPortraitFrame(const Rect& page) {
    const cv::Mat scan = toMat(projectFile("data/samples/passport-mar.jpg"));
    cv::Mat frame(1280, 720, CV_8UC3, cv::Scalar(0, 0, 0)), small;
    cv::resize(scan, small, cv::Size(int(page.width), int(page.height)), 0, 0, cv::INTER_AREA);
    small.copyTo(frame(cv::Rect(int(page.x), int(page.y), small.cols, small.rows)));
    return fromMat(frame);
}

std::vector<FaceFeature> onDocument(orvFaceDetector& detector, const Image& frame, const Rect& area) {
    std::vector<FaceFeature> found;
    detector.recognizeOnDocument(frame, area, [&](const std::vector<FaceFeature>& faces) { found = faces; });
    return found;
}

// What the document screen asks of a holder's photo before it keeps it.
void expectKeptAsThePhoto(const std::vector<FaceFeature>& faces, const Image& frame, const Rect& photo) {
    ASSERT_EQ(faces.size(), 1u);
    const FaceFeature& face = faces[0];
    EXPECT_TRUE(face.hasLeftEyePosition && face.hasRightEyePosition && face.hasMouthPosition &&
                face.hasFaceAngle);
    EXPECT_FALSE(face.leftEyeClosed || face.rightEyeClosed);
    // Bounds have their origin at the bottom left; the photo's box at the top left.
    const double middleFromTop = frame.height() - face.bounds.midY();
    EXPECT_TRUE(photo.contains(face.bounds.midX(), middleFromTop))
        << face.bounds.midX() << "," << middleFromTop << " outside the printed photo";
    EXPECT_LT(face.bounds.width, photo.width);
}

// A frame of the bundled card clip padded to 9:16 (the card set keeps it): the card is 400 pixels
// wide, the face in its photo about 40, below the 58 the whole frame's search reaches.
TEST(SmallDocumentFaces, TheCardsAreaSearchedCloserGivesTheHoldersPhoto) {
    const Image frame =
        projectFile("tests/blackbox/cards/mar-id-front/degraded-portrait-padded/frame_0000.jpg");
    ASSERT_EQ(frame.width(), 720);
    const Rect card{135, 520, 400, 275}, photo{400, 590, 85, 110};
    orvFaceDetector detector;
    std::vector<FaceFeature> whole;
    detector.recognize(frame, false, [&](const std::vector<FaceFeature>& faces) { whole = faces; });
    EXPECT_TRUE(whole.empty())
        << "the whole frame's search now reaches this face: the closer look is not tried";
    expectKeptAsThePhoto(onDocument(detector, frame, card), frame, photo);
}

// The passport page half as wide as a portrait frame; its area as the zone reader places it: from
// the frame's top down to below the zone, the zone's width and a margin.
TEST(SmallDocumentFaces, ThePassportsAreaSearchedCloserGivesTheHoldersPhoto) {
    const Rect page{180, 520, 360, 253};
    const Image frame = passportInPortraitFrame(page);
    const Rect zoneArea{page.x - 10, 10, page.width + 20, page.maxY() + 20 - 10};
    const Rect photo{page.x, page.y, 0.35 * page.width, page.height * 0.75};
    orvFaceDetector detector;
    expectKeptAsThePhoto(onDocument(detector, frame, zoneArea), frame, photo);
}

TEST(SmallDocumentFaces, OnlyADocumentTooSmallForTheWholeSearchIsSearchedAgain) {
    const struct {
        const char* what;
        int width, height;
        Rect area;
        double least, most;  // the scale's bounds; 0, 0: no closer look
    } cases[] = {
        {"a card filling a landscape frame", 1280, 720, {150, 40, 980, 620}, 0, 0},
        {"a card across half a portrait frame", 720, 1280, {135, 520, 400, 275}, 2.4, 2.6},
        {"a card across half a landscape frame", 1280, 720, {320, 200, 560, 350}, 1.7, 1.9},
        {"a speck",
         720,
         1280,
         {300, 600, 20, 12},
         orvFaceDetector::maxDocumentAreaScale,
         orvFaceDetector::maxDocumentAreaScale},
        {"no area", 720, 1280, {}, 0, 0},
        {"an area drawn from its far corner", 720, 1280, {535, 795, -400, -275}, 2.4, 2.6},
    };
    for (const auto& c : cases) {
        const double scale = orvFaceDetector::documentAreaScale(c.width, c.height, c.area);
        EXPECT_GE(scale, c.least) << c.what;
        EXPECT_LE(scale, c.most) << c.what;
    }
    // Where no closer look is needed, nothing is searched: a face in the area is not looked for.
    const Image portrait = projectFile("tests/data/faces/lisa2.jpg");
    orvFaceDetector detector;
    EXPECT_TRUE(
        onDocument(detector, portrait, {0, 0, double(portrait.width()), double(portrait.height())}).empty());
    EXPECT_TRUE(onDocument(detector, Image(), {0, 0, 100, 100}).empty());
}

}  // namespace
