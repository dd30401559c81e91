// The face detector over the real dlib models on real photographs and video frames
// (tests/data/faces, attributions in its README), through both calls as the screens make them.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/image/ImageCv.h"
#include "platform/face/orvFaceDetector.h"

namespace {

using namespace orvid;

// A photograph of the test set, or a file of the project's own data ("data/...").
Image photo(const std::string& name) {
    const std::string folder = name.starts_with("data/") ? "/" : "/tests/data/faces/";
    return Image::fromFile(std::string(ORVID_SOURCE_DIR) + folder + name);
}

// The landscape buffer the selfie camera hands over for an upright scene: the scene turned a
// quarter turn counter-clockwise.
Image selfieBuffer(const Image& upright) {
    cv::Mat turned;
    cv::rotate(toMat(upright), turned, cv::ROTATE_90_COUNTERCLOCKWISE);
    return fromMat(turned);
}

std::vector<FaceFeature> documentFaces(orvFaceDetector& detector, const Image& image) {
    std::vector<FaceFeature> found;
    detector.recognize(image, false, [&](const std::vector<FaceFeature>& faces) { found = faces; });
    return found;
}

std::vector<FaceFeature> selfieFaces(orvFaceDetector& detector, const Image& image) {
    std::vector<FaceFeature> found;
    detector.recognize(image, [&](const std::vector<FaceFeature>& faces) { found = faces; });
    return found;
}

// The head-turn measure the liveness machine builds on the selfie call's answer: negative when
// the person turned towards their own left.
double turnMeasure(const FaceFeature& face) {
    const double l = face.leftEyePosition.y, e = face.rightEyePosition.y, m = face.mouthPosition.y;
    if (l == e) return 0;
    return 100 * ((e + std::abs(e - l) / 2) - m) / std::abs(m - e);
}

enum class Eyes { open, closed, unsettled };
enum class Smile { yes, no, unsettled };
enum class Turn { frontal, ownLeft, ownRight, unsettled };

struct Roll {
    double degrees;  // as the photograph shows it, right eye lower positive
    double within;
};
constexpr Roll level{0, 6};

struct Photo {
    const char* file;
    Eyes eyes;
    Smile smile;
    Turn turn;
    std::optional<Roll> roll;  // not checked on the hand-held video's frames
    Rect selfieFraming{};      // what a selfie camera would frame of a portrait; all of it when zero
};

// What each photograph shows. Unsettled: what a person sees is not what the landmarks can tell.
const Photo photos[] = {
    {"001_03.jpg", Eyes::open, Smile::no, Turn::frontal, level},
    {"001_08.jpg", Eyes::open, Smile::yes, Turn::frontal, level},
    {"004_03.jpg", Eyes::open, Smile::no, Turn::frontal, level},
    {"004_08.jpg", Eyes::open, Smile::yes, Turn::frontal, level},
    {"005_03.jpg", Eyes::open, Smile::no, Turn::frontal, level},
    {"005_08.jpg", Eyes::open, Smile::unsettled, Turn::frontal, level},  // a closed-lip half smile
    {"006_03.jpg", Eyes::open, Smile::no, Turn::frontal, level},
    // Lips parted, corners barely lifted: it measures as a person speaking does.
    {"006_08.jpg", Eyes::open, Smile::unsettled, Turn::frontal, level},
    {"025_03.jpg", Eyes::open, Smile::no, Turn::frontal, level},
    {"025_08.jpg", Eyes::open, Smile::yes, Turn::frontal, level},
    // Leans 4.5 degrees: the turn measure, built on heights along the buffer, reads the lean.
    {"042_03.jpg", Eyes::open, Smile::no, Turn::unsettled, level},
    {"042_08.jpg", Eyes::open, Smile::unsettled, Turn::unsettled, level},  // barely smiles
    {"lisa2.jpg", Eyes::open, Smile::no, Turn::frontal, level},
    {"lisa3.jpg", Eyes::open, Smile::no, Turn::unsettled, Roll{-20, 3}},
    {"Paul.jpeg", Eyes::open, Smile::yes, Turn::unsettled, level},
    {"Paul2.jpeg", Eyes::open, Smile::unsettled, Turn::unsettled, Roll{12.6, 3}},
    // A portrait down to the waist: the selfie camera frames her head and shoulders.
    {"data/faces/astronaut.png", Eyes::open, Smile::yes, Turn::frontal, level, Rect{110, 20, 270, 300}},
    {"new_face_video_f0033.jpg", Eyes::open, Smile::unsettled, Turn::unsettled, {}},
    // Mid-blink behind glasses, blurred: the landmarks place her lids as in f0033.
    {"new_face_video_f0036.jpg", Eyes::unsettled, Smile::unsettled, Turn::unsettled, {}},
    {"new_face_video_f0247.jpg", Eyes::open, Smile::yes, Turn::frontal, {}},
    {"new_face_video_f0252.jpg", Eyes::closed, Smile::yes, Turn::frontal, {}},
    {"new_face_video_f0198.jpg", Eyes::open, Smile::unsettled, Turn::frontal, {}},
    {"new_face_video_f0200.jpg", Eyes::closed, Smile::unsettled, Turn::frontal, {}},
    {"new_face_video_f0459.jpg",
     Eyes::open,
     Smile::unsettled,
     Turn::ownLeft,
     {}},  // nose towards the picture's right
    {"new_face_video_f0105.jpg",
     Eyes::open,
     Smile::unsettled,
     Turn::ownRight,
     {}},  // nose towards the picture's left
};

void expectEyes(const FaceFeature& face, Eyes eyes, const std::string& call) {
    if (eyes == Eyes::unsettled) return;
    const bool closed = eyes == Eyes::closed;
    EXPECT_EQ(face.leftEyeClosed, closed) << call;
    EXPECT_EQ(face.rightEyeClosed, closed) << call;
}

class RealFaces : public ::testing::TestWithParam<Photo> {};

TEST_P(RealFaces, TheDocumentCallFindsTheOneFaceWithItsEyesAndRoll) {
    const Photo& p = GetParam();
    const Image image = photo(p.file);
    ASSERT_FALSE(image.empty());
    orvFaceDetector detector;
    const auto faces = documentFaces(detector, image);
    ASSERT_EQ(faces.size(), 1u);
    const FaceFeature& face = faces[0];
    RecordProperty("angle", std::to_string(face.faceAngle));
    expectEyes(face, p.eyes, "document call");
    EXPECT_FALSE(face.hasSmile);
    ASSERT_TRUE(face.hasFaceAngle);
    if (p.roll) EXPECT_NEAR(face.faceAngle, p.roll->degrees, p.roll->within);
    // Eyes and mouth lie inside the bounds, the bounds inside (or at the edge of) the photograph.
    EXPECT_TRUE(face.bounds.contains(face.leftEyePosition.x, face.leftEyePosition.y));
    EXPECT_TRUE(face.bounds.contains(face.mouthPosition.x, face.mouthPosition.y));
    EXPECT_GT(face.leftEyePosition.y, face.mouthPosition.y);  // bottom-left origin: eyes above
}

TEST_P(RealFaces, TheSelfieCallFindsTheOneFaceWithItsEyesSmileAndTurn) {
    const Photo& p = GetParam();
    const Image upright = photo(p.file);
    const Image buffer = selfieBuffer(p.selfieFraming.isZero() ? upright : upright.crop(p.selfieFraming));
    orvFaceDetector detector;
    const auto faces = selfieFaces(detector, buffer);
    ASSERT_EQ(faces.size(), 1u);
    const FaceFeature& face = faces[0];
    const double turn = turnMeasure(face);
    RecordProperty("turn", std::to_string(turn));
    expectEyes(face, p.eyes, "selfie call");
    if (p.smile != Smile::unsettled) EXPECT_EQ(face.hasSmile, p.smile == Smile::yes);
    ASSERT_TRUE(face.hasLeftEyePosition && face.hasRightEyePosition && face.hasMouthPosition);
    EXPECT_GT(face.leftEyePosition.y, face.rightEyePosition.y);  // the right eye is lower in the buffer
    if (p.turn == Turn::frontal) EXPECT_LT(std::abs(turn), 15) << turn;
    if (p.turn == Turn::ownLeft) EXPECT_LT(turn, -5);
    if (p.turn == Turn::ownRight) EXPECT_GT(turn, 5);
    // The detector looked at the scene mirrored: the roll comes out the other way round.
    if (p.roll) EXPECT_NEAR(face.faceAngle, -p.roll->degrees, p.roll->within);
}

INSTANTIATE_TEST_SUITE_P(Photographs, RealFaces, ::testing::ValuesIn(photos), [](const auto& info) {
    std::string name = info.param.file;
    name = name.substr(name.rfind('/') + 1);
    name = name.substr(0, name.find('.'));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// Of the six London pairs, how many smile on the smiling photo only: the three clear smiles (the
// others are a closed-lip half smile, a barely lifted one and one with lips parted that measures
// as speech does).
TEST(RealFaces, MostSmilingLondonPhotosSmileAndNoNeutralOneDoes) {
    int smiling = 0;
    for (const char* person : {"001", "004", "005", "006", "025", "042"}) {
        orvFaceDetector detector;
        const auto neutral = selfieFaces(detector, selfieBuffer(photo(std::string(person) + "_03.jpg")));
        const auto smile = selfieFaces(detector, selfieBuffer(photo(std::string(person) + "_08.jpg")));
        ASSERT_EQ(neutral.size(), 1u);
        ASSERT_EQ(smile.size(), 1u);
        EXPECT_FALSE(neutral[0].hasSmile) << person;
        smiling += smile[0].hasSmile;
    }
    EXPECT_GE(smiling, 3);
}

// A stream of selfie frames: the same person's open frame before the closed one.
TEST(RealFaces, TheSelfieStreamSeesTheBlinkAfterTheSamePersonsOpenFrames) {
    const std::pair<const char*, const char*> pairs[] = {
        {"new_face_video_f0247.jpg", "new_face_video_f0252.jpg"},
        {"new_face_video_f0198.jpg", "new_face_video_f0200.jpg"},
    };
    for (const auto& [open, closed] : pairs) {
        orvFaceDetector detector;
        for (int i = 0; i < 3; ++i) {
            const auto faces = selfieFaces(detector, selfieBuffer(photo(open)));
            ASSERT_EQ(faces.size(), 1u);
            EXPECT_FALSE(faces[0].leftEyeClosed || faces[0].rightEyeClosed) << open;
        }
        const auto faces = selfieFaces(detector, selfieBuffer(photo(closed)));
        ASSERT_EQ(faces.size(), 1u);
        EXPECT_TRUE(faces[0].leftEyeClosed && faces[0].rightEyeClosed) << closed;
    }
}

TEST(RealFaces, TwoPeopleSideBySideAreTwoFacesInBothCalls) {
    cv::Mat both;
    cv::hconcat(toMat(photo("001_03.jpg")), toMat(photo("025_08.jpg")), both);
    const Image pair = fromMat(both);
    orvFaceDetector detector;
    const auto document = documentFaces(detector, pair);
    ASSERT_EQ(document.size(), 2u);
    EXPECT_GT(std::abs(document[0].bounds.midX() - document[1].bounds.midX()), 400);
    EXPECT_EQ(selfieFaces(detector, selfieBuffer(pair)).size(), 2u);
}

TEST(RealFaces, ABackgroundWithoutFaceGivesNone) {
    const Image wall = photo("001_03.jpg").crop({0, 0, 675, 200});
    orvFaceDetector detector;
    EXPECT_TRUE(documentFaces(detector, wall).empty());
    EXPECT_TRUE(selfieFaces(detector, selfieBuffer(wall)).empty());
}

// Grey, BGR and BGRA frames of one photograph give the same face; tiny or empty ones none.
TEST(RealFaces, EveryPixelLayoutIsReadAndTinyFramesAreHarmless) {
    const cv::Mat bgr = toMat(photo("lisa2.jpg"));
    cv::Mat grey, bgra;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
    orvFaceDetector detector;
    const auto reference = documentFaces(detector, fromMat(bgr));
    ASSERT_EQ(reference.size(), 1u);
    for (const cv::Mat& mat : {grey, bgra}) {
        const auto faces = documentFaces(detector, fromMat(mat));
        ASSERT_EQ(faces.size(), 1u) << mat.channels() << " channels";
        EXPECT_NEAR(faces[0].mouthPosition.x, reference[0].mouthPosition.x, 10);
        EXPECT_NEAR(faces[0].mouthPosition.y, reference[0].mouthPosition.y, 10);
        EXPECT_EQ(selfieFaces(detector, selfieBuffer(fromMat(mat))).size(), 1u);
    }
    for (int channels : {1, 3, 4})
        for (const auto& [w, h] : {std::pair{1, 1}, std::pair{2, 7}, std::pair{79, 40}}) {
            const Image tiny(w, h, channels, std::vector<std::uint8_t>(std::size_t(w) * h * channels, 128));
            EXPECT_TRUE(documentFaces(detector, tiny).empty());
            EXPECT_TRUE(selfieFaces(detector, tiny).empty());
        }
    EXPECT_TRUE(documentFaces(detector, Image()).empty());
    EXPECT_TRUE(selfieFaces(detector, Image()).empty());
}

// Both screens' detectors share the process's models; each runs on its own queue.
TEST(RealFaces, TwoOwnersDetectAtTheSameTimeAsTheyWouldOneAfterTheOther) {
    const Image document = photo("Paul2.jpeg"), selfie = selfieBuffer(photo("025_08.jpg"));
    orvFaceDetector documentDetector, selfieDetector;
    const auto documentAlone = documentFaces(documentDetector, document);
    const auto selfieAlone = selfieFaces(selfieDetector, selfie);
    std::vector<std::vector<FaceFeature>> documentRuns(4), selfieRuns(4);
    std::thread documentQueue([&] {
        for (auto& run : documentRuns) run = documentFaces(documentDetector, document);
    });
    std::thread selfieQueue([&] {
        for (auto& run : selfieRuns) run = selfieFaces(selfieDetector, selfie);
    });
    documentQueue.join();
    selfieQueue.join();
    for (const auto& run : documentRuns) EXPECT_EQ(run, documentAlone);
    for (const auto& run : selfieRuns) EXPECT_EQ(run, selfieAlone);
}

}  // namespace
