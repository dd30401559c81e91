#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <numbers>
#include <string>

#include "selfie/FaceContinuity.h"

using namespace orvid;

namespace {

// A face of the selfie buffer as the detector reports it: eyes `size` pixels apart along the
// buffer's y axis (a portrait scene lies turned in the buffer), the mouth as far from the middle
// of the eyes across that line, shifted along it by `turn` eye distances. The whole face is turned
// by `roll` degrees about the middle of its eyes, at (x, y).
struct Pose {
    double x = 480, y = 270, size = 100, roll = 0, turn = 0, smile = 0;
};

FaceFeature posed(const Pose& pose) {
    const double angle = pose.roll * std::numbers::pi / 180;
    const double alongX = -std::sin(angle), alongY = std::cos(angle);  // the eye line
    const double acrossX = std::cos(angle), acrossY = std::sin(angle);
    const auto at = [&](double along, double across) {
        return FacePoint{pose.x + pose.size * (along * alongX + across * acrossX),
                         pose.y + pose.size * (along * alongY + across * acrossY)};
    };
    FaceFeature face;
    face.bounds = {pose.x - pose.size, pose.y - pose.size, 2 * pose.size, 2 * pose.size};
    face.hasLeftEyePosition = face.hasRightEyePosition = face.hasMouthPosition = face.hasFaceAngle = true;
    face.leftEyePosition = at(-0.5, 0);
    face.rightEyePosition = at(0.5, 0);
    face.mouthPosition = at(pose.turn, 1);
    face.smileScore = pose.smile;
    face.faceAngle = static_cast<float>(pose.roll);
    return face;
}

}  // namespace

TEST(FaceContinuity, AFaceMovingAsAHeadCanStaysTheSameFaceAndAPictureSwappedInJumps) {
    struct Case {
        Pose then;  // after a face at the default pose
        int cameraFrames;
        bool jumped;
        const char* what;
    };
    const Case cases[] = {
        {{.x = 510}, 1, false, "a head moving fast across a webcam's picture"},
        {{.x = 540, .size = 106, .roll = 3}, 1, false, "a hand-held phone shaking"},
        {{.roll = 2, .turn = 0.07}, 1, false, "a head turning fast"},
        {{.turn = 0.11}, 3, false, "a head turning fast, two frames dropped"},
        {{.turn = 0.15}, 1, true, "a photograph of a turned head swapped for a frontal one"},
        {{.size = 125}, 1, true, "a photograph of the face taken closer"},
        {{.roll = 8}, 1, true, "a photograph of the face leaning another way"},
        {{.x = 630}, 1, true, "a photograph with the face elsewhere"},
        {{.x = 630}, 3, false, "a head three frames later"},
        {{.x = 720}, 10, true, "frames further apart than three are held to three frames' reach"},
        {{.turn = 0.15}, 0, true, "no frame between is one frame"},
    };
    for (const Case& c : cases) {
        FaceContinuity continuity;
        EXPECT_FALSE(continuity.follow(posed({}), 1).jumped);  // nothing to jump from
        EXPECT_EQ(continuity.follow(posed(c.then), c.cameraFrames).jumped, c.jumped) << c.what;
    }

    // A face lost and found again starts afresh, wherever it is.
    FaceContinuity continuity;
    continuity.follow(posed({}), 1);
    continuity.forget();
    EXPECT_FALSE(continuity.follow(posed({.x = 900, .size = 50}), 1).jumped);
    // A face whose eyes are not seen is not judged.
    FaceFeature eyesUnseen = posed({.x = 100});
    eyesUnseen.hasLeftEyePosition = false;
    EXPECT_FALSE(continuity.follow(eyesUnseen, 1).jumped);
}

TEST(FaceContinuity, AFaceReadExactlyAsInRecentFramesIsAStillPicture) {
    const FaceFeature a = posed({}), b = posed({.turn = 0.1, .smile = 0.2});
    const auto frozenFrames = [](const std::vector<FaceFeature>& faces) {
        FaceContinuity continuity;
        std::string frozen;
        for (const FaceFeature& face : faces) frozen += continuity.follow(face, 1).frozen ? 'F' : '.';
        return frozen;
    };
    EXPECT_EQ(frozenFrames({a, a, a, a, a}), ".FFFF") << "one picture held";
    EXPECT_EQ(frozenFrames({a, b, a, b, a, b}), "..FFFF") << "two pictures flipped every frame";
    EXPECT_EQ(frozenFrames({a, a, b, b, a, a, b, b}), ".F.FFFFF") << "flipped every two frames";

    // A living face never reads the same twice; a camera that repeats a frame now and then makes
    // that frame, and only that one, read as before.
    std::vector<FaceFeature> living;
    for (int frame = 0; frame < 12; ++frame) living.push_back(posed({.x = 480 + 0.3 * frame}));
    EXPECT_EQ(frozenFrames(living), "............");
    living.insert(living.begin() + 3, living[2]);
    living.insert(living.begin() + 8, living[7]);
    EXPECT_EQ(frozenFrames(living), "...F....F.....");
    // Within a ten-thousandth of the eye distance, and of the smile score, is the same reading.
    EXPECT_EQ(frozenFrames({a, posed({.x = 480.009}), posed({.smile = 0.00009})}), ".FF");
    EXPECT_EQ(frozenFrames({a, posed({.x = 480.02}), posed({.smile = 0.0002})}), "...");
}

TEST(FaceContinuity, AMoveCountsOnlyWhenReachedThroughIntermediateFrames) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::deque<double> path;
        bool turned, rose;
        const char* what;
    };
    const Case cases[] = {
        {{0, 0.03, 0.07, 0.12, 0.17, 0.17, 0.12, 0.05, 0.01}, true, true, "a head turning out and back"},
        {{0, 0, 0.17, 0.17, 0.17, 0, 0}, false, false, "a turned head shown in turn with a frontal one"},
        {{0.002, -0.001, 0.168, 0.171, 0.166, 0.001, -0.002},
         false,
         false,
         "the same, as a camera's noise reads it"},
        {{0, 0.09, 0.17, 0.17, 0}, false, true, "out gradually, back at once"},
        {{0, 0.17, 0.17, 0.09, 0}, false, true, "out at once, back gradually"},
        {{0.17, 0.09, 0}, false, true, "a head already turned when first seen"},
        {{0, 0.03, 0.12, nan, 0.05, 0}, false, false, "a measure that is not a number"},
        {{0, 0.05, inf, 0.05, 0}, false, false, "an infinite measure"},
        {{0.1, 0.1, 0.1}, false, false, "no move at all"},
        {{}, false, false, "nothing"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FaceContinuity::turnedGradually(c.path, 1), c.turned) << c.what;
        EXPECT_EQ(FaceContinuity::roseGradually(c.path), c.rose) << c.what;
        std::deque<double> otherSide;
        for (double value : c.path) otherSide.push_back(-value);
        EXPECT_EQ(FaceContinuity::turnedGradually(otherSide, -1), c.turned)
            << c.what << ", turned the other way";
    }
}
