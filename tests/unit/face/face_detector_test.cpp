// The detector's two calls over a scripted landmark finder: what each hands the finder, how the
// answers come back in the buffer's coordinates, and which judgements each call makes.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "SyntheticFace.h"
#include "platform/face/FaceLandmarkFinder.h"
#include "platform/face/FaceMeasures.h"
#include "platform/face/FaceTracker.h"
#include "platform/face/orvFaceDetector.h"

namespace {

using namespace orvid;
using orvid::testing::FaceShape;
using orvid::testing::syntheticFace;

struct Search {
    int width, height;
    double scale;
    std::optional<Rect> area;  // a search near a followed face
};

// Answers every search with the faces scripted for it (the last script repeats), and records
// what it was asked.
class ScriptedFinder : public FaceLandmarkFinder {
public:
    std::vector<std::vector<FaceLandmarks>> answers;
    std::vector<Search> searches;
    bool failing = false;

    bool ready(std::string*) override { return true; }
    std::vector<FaceLandmarks> find(const Image& upright, double scale, LandmarkReading) override {
        return answer({upright.width(), upright.height(), scale, std::nullopt});
    }
    std::vector<FaceLandmarks> findWithin(const Image& upright, const Rect& area, double scale, const Rect&,
                                          LandmarkReading) override {
        return answer({upright.width(), upright.height(), scale, area});
    }

private:
    std::vector<FaceLandmarks> answer(const Search& search) {
        searches.push_back(search);
        if (failing) throw std::runtime_error("out of memory");
        if (answers.empty()) return {};
        const auto next = answers.front();
        if (answers.size() > 1) answers.erase(answers.begin());
        return next;
    }
};

Image frame(int width, int height, int channels = 3) {
    return Image(width, height, channels,
                 std::vector<std::uint8_t>(std::size_t(width) * height * channels, 90));
}

void expectNear(const FacePoint& actual, const FacePoint& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

void expectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.width, expected.width, 1e-9);
    EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

// The head-turn measure the liveness machine builds on the selfie call's answer.
double turnMeasure(const FaceFeature& face) {
    const double l = face.leftEyePosition.y, e = face.rightEyePosition.y, m = face.mouthPosition.y;
    if (l == e) return 0;
    return 100 * ((e + std::abs(e - l) / 2) - m) / std::abs(m - e);
}

struct Answer {
    int calls = 0;
    std::vector<FaceFeature> faces;
};

Answer documentCall(orvFaceDetector& detector, const Image& image, bool isFace = false) {
    Answer answer;
    detector.recognize(image, isFace, [&](const std::vector<FaceFeature>& faces) {
        ++answer.calls;
        answer.faces = faces;
    });
    return answer;
}

Answer selfieCall(orvFaceDetector& detector, const Image& image) {
    Answer answer;
    detector.recognize(image, [&](const std::vector<FaceFeature>& faces) {
        ++answer.calls;
        answer.faces = faces;
    });
    return answer;
}

TEST(FaceDetector, ASideWithoutPhotoIsAnsweredAtOnceWithoutSearching) {
    auto finder = std::make_shared<ScriptedFinder>();
    finder->answers = {{syntheticFace({})}};
    orvFaceDetector detector(finder);
    const Answer answer = documentCall(detector, frame(640, 480), true);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_TRUE(answer.faces.empty());
    EXPECT_TRUE(finder->searches.empty());
}

TEST(FaceDetector, TheDocumentCallSearchesTheFrameAsItIsAndFlipsTheAnswerUpsideDown) {
    auto finder = std::make_shared<ScriptedFinder>();
    // A face leaning 20 degrees to the picture's right, eyes half shut, smiling.
    FaceLandmarks face = syntheticFace({.centreX = 600,
                                        .centreY = 400,
                                        .eyeRatio = 0.12,
                                        .mouthWidth = 1.0,
                                        .cornerLift = 0.15,
                                        .rollDegrees = 20});
    finder->answers = {{face}};
    orvFaceDetector detector(finder);
    const Answer answer = documentCall(detector, frame(1920, 1080));

    ASSERT_EQ(finder->searches.size(), 1u);
    EXPECT_EQ(finder->searches[0].width, 1920);
    EXPECT_EQ(finder->searches[0].height, 1080);
    EXPECT_NEAR(finder->searches[0].scale, 80 / (0.08 * 1080), 1e-9);
    ASSERT_EQ(answer.calls, 1);
    ASSERT_EQ(answer.faces.size(), 1u);
    const FaceFeature& found = answer.faces[0];
    expectNear(found.bounds, {face.box.x, 1080 - face.box.maxY(), face.box.width, face.box.height});
    EXPECT_TRUE(found.hasLeftEyePosition && found.hasRightEyePosition && found.hasMouthPosition);
    EXPECT_NEAR(found.leftEyePosition.y, 1080 - 400 + 50 * std::sin(20 * M_PI / 180), 1e-9);
    EXPECT_TRUE(found.hasFaceAngle);
    EXPECT_NEAR(found.faceAngle, 20, 1e-4);
    EXPECT_TRUE(found.leftEyeClosed && found.rightEyeClosed);
    EXPECT_FALSE(found.hasSmile);  // never classified on documents
}

// The selfie buffer holds a portrait scene sideways; the detector looks at its transpose and
// answers in the buffer's own coordinates, the eye on the right of what it looked at being the
// right eye, so that a frontal face has the right eye lower in the buffer and a turn measure
// near 0.
TEST(FaceDetector, TheSelfieCallLooksAtTheTransposeAndAnswersInTheBuffer) {
    auto finder = std::make_shared<ScriptedFinder>();
    const FaceLandmarks frontal = syntheticFace(
        {.centreX = 270, .centreY = 400, .eyeDistance = 120, .mouthWidth = 1.0, .cornerLift = 0.1});
    finder->answers = {{frontal}};
    orvFaceDetector detector(finder);
    const Answer answer = selfieCall(detector, frame(960, 540));

    ASSERT_EQ(finder->searches.size(), 1u);
    EXPECT_EQ(finder->searches[0].width, 540);
    EXPECT_EQ(finder->searches[0].height, 960);
    EXPECT_NEAR(finder->searches[0].scale, 80 / (orvFaceDetector::selfieSmallestFace * 540), 1e-9);
    ASSERT_EQ(answer.faces.size(), 1u);
    const FaceFeature& face = answer.faces[0];
    // The picture's point (u, v) is the buffer's (v, 540 - u) from the bottom left.
    expectNear(face.leftEyePosition, {400, 540 - 210});
    expectNear(face.rightEyePosition, {400, 540 - 330});
    expectNear(face.mouthPosition, {mouthCentre(frontal).y, 540 - 270});
    expectNear(face.bounds, {frontal.box.y, 540 - frontal.box.maxX(), frontal.box.height, frontal.box.width});
    EXPECT_GT(face.leftEyePosition.y - face.rightEyePosition.y, 0);
    EXPECT_NEAR(turnMeasure(face), 0, 1e-9);
    EXPECT_TRUE(face.hasSmile);
    EXPECT_FALSE(face.leftEyeClosed || face.rightEyeClosed);
}

// Turned towards the person's own left, the face's mouth moves towards the right of the scene as
// filmed, which is the left of the mirrored picture the detector looks at: the measure goes
// negative. Towards the person's own right it goes positive.
TEST(FaceDetector, TheTurnMeasureIsNegativeForATurnTowardsThePersonsOwnLeft) {
    struct Case {
        double mouthShift;  // along the eye line of the mirrored picture, to its right
        bool negative;
    };
    for (const Case c : {Case{-0.15, true}, Case{0.15, false}}) {
        auto finder = std::make_shared<ScriptedFinder>();
        finder->answers = {{syntheticFace(
            {.centreX = 270, .centreY = 400, .eyeDistance = 120, .mouthShift = c.mouthShift})}};
        orvFaceDetector detector(finder);
        const Answer answer = selfieCall(detector, frame(960, 540));
        ASSERT_EQ(answer.faces.size(), 1u);
        EXPECT_EQ(turnMeasure(answer.faces[0]) < 0, c.negative) << turnMeasure(answer.faces[0]);
    }
}

TEST(FaceDetector, PositionsOutsideThePictureAreNotReported) {
    auto finder = std::make_shared<ScriptedFinder>();
    // Half the face beyond the picture's left edge: the left eye is out.
    finder->answers = {{syntheticFace({.centreX = 20, .centreY = 200, .eyeDistance = 100, .eyeRatio = 0.1})}};
    orvFaceDetector detector(finder);
    const Answer answer = documentCall(detector, frame(640, 480));
    ASSERT_EQ(answer.faces.size(), 1u);
    const FaceFeature& face = answer.faces[0];
    EXPECT_FALSE(face.hasLeftEyePosition);
    EXPECT_TRUE(face.hasRightEyePosition);
    EXPECT_TRUE(face.hasMouthPosition);
    EXPECT_FALSE(face.hasFaceAngle);
    EXPECT_FALSE(face.leftEyeClosed);  // not seen, not judged
    EXPECT_TRUE(face.rightEyeClosed);
}

TEST(FaceDetector, SeveralFacesComeInTheFindersOrderEachJudgedAlone) {
    auto finder = std::make_shared<ScriptedFinder>();
    const FaceLandmarks wide = syntheticFace({.centreX = 150, .eyeDistance = 60, .eyeRatio = 0.38});
    const FaceLandmarks narrow = syntheticFace({.centreX = 400, .eyeDistance = 60, .eyeRatio = 0.2});
    finder->answers = {{wide}, {wide}, {wide}, {wide, narrow}};
    orvFaceDetector detector(finder);
    for (int i = 0; i < 3; ++i) selfieCall(detector, frame(960, 540));
    const Answer answer = selfieCall(detector, frame(960, 540));
    ASSERT_EQ(answer.faces.size(), 2u);
    EXPECT_EQ(answer.faces[0].bounds.y, 540 - wide.box.maxX());
    EXPECT_EQ(answer.faces[1].bounds.y, 540 - narrow.box.maxX());
    EXPECT_FALSE(answer.faces[1].leftEyeClosed);  // 0.2 is open on its own
}

// A selfie stream judges a person's eyes against their own level; documents never do.
TEST(FaceDetector, OnlyTheSelfieCallJudgesAgainstThePersonsOwnLevel) {
    const FaceShape wideOpen{.centreX = 270, .centreY = 400, .eyeDistance = 120, .eyeRatio = 0.38};
    FaceShape halfShut = wideOpen;
    halfShut.eyeRatio = 0.2;
    for (const bool selfie : {true, false}) {
        auto finder = std::make_shared<ScriptedFinder>();
        finder->answers = {{syntheticFace(wideOpen)},
                           {syntheticFace(wideOpen)},
                           {syntheticFace(wideOpen)},
                           {syntheticFace(halfShut)}};
        orvFaceDetector detector(finder);
        Answer last;
        for (int i = 0; i < 4; ++i)
            last = selfie ? selfieCall(detector, frame(960, 540)) : documentCall(detector, frame(960, 540));
        ASSERT_EQ(last.faces.size(), 1u);
        EXPECT_EQ(last.faces[0].leftEyeClosed && last.faces[0].rightEyeClosed, selfie);
    }
}

TEST(FaceDetector, AFrameWithoutAFaceInterruptsTheStream) {
    const FaceShape wideOpen{.centreX = 270, .centreY = 400, .eyeDistance = 120, .eyeRatio = 0.38};
    FaceShape halfShut = wideOpen;
    halfShut.eyeRatio = 0.2;
    auto finder = std::make_shared<ScriptedFinder>();
    // The third frame has no face, neither near the followed one nor anywhere else.
    finder->answers = {
        {syntheticFace(wideOpen)}, {syntheticFace(wideOpen)}, {}, {}, {syntheticFace(halfShut)}};
    orvFaceDetector detector(finder);
    for (int i = 0; i < 3; ++i) selfieCall(detector, frame(960, 540));
    const Answer answer = selfieCall(detector, frame(960, 540));
    ASSERT_EQ(answer.faces.size(), 1u);
    EXPECT_FALSE(answer.faces[0].leftEyeClosed);
}

// After a lone face, the stream's next frames are searched near it, and the whole frame again
// every few frames; several faces are not followed; documents are always searched whole.
TEST(FaceDetector, TheSelfieStreamSearchesNearALoneFaceAndTheWholeFrameEveryFewFrames) {
    auto finder = std::make_shared<ScriptedFinder>();
    const FaceLandmarks face = syntheticFace({.centreX = 270, .centreY = 400, .eyeDistance = 120});
    finder->answers = {{face}};
    orvFaceDetector detector(finder);
    const int calls = FaceTracker::wholeSearchEvery + 2;
    for (int i = 0; i < calls; ++i) ASSERT_EQ(selfieCall(detector, frame(960, 540)).faces.size(), 1u);
    ASSERT_EQ(finder->searches.size(), std::size_t(calls));
    for (int i = 0; i < calls; ++i) {
        const bool whole = i % FaceTracker::wholeSearchEvery == 0;
        EXPECT_EQ(!finder->searches[i].area, whole) << i;
        if (!whole) {
            EXPECT_TRUE(finder->searches[i].area->contains(face.box.midX(), face.box.midY()));
        }
    }

    finder->searches.clear();
    finder->answers = {{face, syntheticFace({.centreX = 100, .eyeDistance = 60})}};
    for (int i = 0; i < 3; ++i) selfieCall(detector, frame(960, 540));
    EXPECT_FALSE(finder->searches.back().area);

    finder->searches.clear();
    finder->answers = {{face}};
    for (int i = 0; i < 3; ++i) documentCall(detector, frame(960, 540));
    for (const auto& search : finder->searches) EXPECT_FALSE(search.area);
}

// A face not found near where it was is looked for in the whole frame in the same call: found
// when it moved, and nothing reported at once when it left.
TEST(FaceDetector, AFaceMissingNearItsPlaceIsLookedForInTheWholeFrameInTheSameCall) {
    const FaceLandmarks face = syntheticFace({.centreX = 270, .centreY = 400, .eyeDistance = 120});
    const FaceLandmarks moved = syntheticFace({.centreX = 270, .centreY = 800, .eyeDistance = 120});
    struct Case {
        const char* what;
        std::vector<FaceLandmarks> inWholeFrame;
    };
    for (const Case& c : {Case{"moved", {moved}}, Case{"left", {}}}) {
        auto finder = std::make_shared<ScriptedFinder>();
        finder->answers = {{face}, {}, c.inWholeFrame};
        orvFaceDetector detector(finder);
        selfieCall(detector, frame(960, 540));
        const Answer answer = selfieCall(detector, frame(960, 540));
        ASSERT_EQ(finder->searches.size(), 3u) << c.what;
        EXPECT_TRUE(finder->searches[1].area) << c.what;
        EXPECT_FALSE(finder->searches[2].area) << c.what;
        EXPECT_EQ(answer.faces.size(), c.inWholeFrame.size()) << c.what;
    }
}

TEST(FaceDetector, UnusableFramesAndFailuresAnswerAnEmptyListOnce) {
    auto finder = std::make_shared<ScriptedFinder>();
    finder->answers = {{syntheticFace({})}};
    orvFaceDetector detector(finder);
    // Nothing, and two channels (grey and alpha), which no search reads.
    for (const Image& image : {Image(), Image(3, 3, 2, std::vector<std::uint8_t>(18))}) {
        EXPECT_EQ(documentCall(detector, image).calls, 1);
        EXPECT_TRUE(documentCall(detector, image).faces.empty());
        EXPECT_TRUE(selfieCall(detector, image).faces.empty());
    }
    EXPECT_TRUE(finder->searches.empty());

    finder->failing = true;
    const Answer failed = selfieCall(detector, frame(960, 540));
    EXPECT_EQ(failed.calls, 1);
    EXPECT_TRUE(failed.faces.empty());
}

// Small frames are searched enlarged for small faces; a large face the enlarged search misses is
// looked for again at the frame's own size.
TEST(FaceDetector, AnEnlargedSearchThatFindsNothingIsTriedAgainAtFullSize) {
    auto finder = std::make_shared<ScriptedFinder>();
    finder->answers = {{}, {syntheticFace({})}};
    orvFaceDetector detector(finder);
    const Answer answer = documentCall(detector, frame(640, 480));
    ASSERT_EQ(finder->searches.size(), 2u);
    EXPECT_EQ(finder->searches[0].scale, 2);
    EXPECT_EQ(finder->searches[1].scale, 1);
    EXPECT_EQ(answer.faces.size(), 1u);

    finder->searches.clear();
    finder->answers = {{}};
    selfieCall(detector, frame(960, 540));  // searched reduced: nothing more to try
    EXPECT_EQ(finder->searches.size(), 1u);
}

TEST(FaceDetector, SearchScalesKeepTheSmallestExpectedFaceFindable) {
    struct Case {
        int width, height;
        double share, scale;
    };
    const Case cases[] = {{960, 540, 0.28, 80 / 151.2},
                          {1920, 1080, 0.08, 80 / 86.4},
                          {1280, 720, 0.08, 80 / 57.6},
                          {640, 480, 0.08, 2},
                          {1, 1, 0.22, 2},
                          {0, 0, 0.22, 1}};
    for (const auto& c : cases)
        EXPECT_NEAR(searchScaleFor(c.width, c.height, c.share), c.scale, 1e-9) << c.width << "x" << c.height;
}

}  // namespace
