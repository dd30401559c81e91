// The measures and judgements read from one face's landmarks, on hand-made landmark sets.
#include <gtest/gtest.h>

#include <cmath>

#include "SyntheticFace.h"
#include "platform/face/FaceJudgement.h"
#include "platform/face/FaceMeasures.h"

namespace {

using namespace orvid;
using orvid::testing::FaceShape;
using orvid::testing::syntheticFace;

// Shape centre (300, 200) with eye distance 100 puts the eye centres at x 250 and 350 on the eye
// line; the mouth sits 110 pixels below it, and mouthShift 0.2 times 100 moves it 20 to x 320.
TEST(FaceMeasures, CentresAreThoseOfTheEyeAndMouthPoints) {
    const FaceLandmarks face =
        syntheticFace({.centreX = 300, .centreY = 200, .eyeDistance = 100, .mouthShift = 0.2});
    EXPECT_NEAR(leftEyeCentre(face).x, 250, 1e-9);
    EXPECT_NEAR(leftEyeCentre(face).y, 200, 1e-9);
    EXPECT_NEAR(rightEyeCentre(face).x, 350, 1e-9);
    EXPECT_NEAR(mouthCentre(face).x, 320, 1e-9);  // the mouth moved 0.2 eye distances right
    EXPECT_NEAR(mouthCentre(face).y, 310, 1e-9);
}

// Each case must read back the lid ratio it was built with, for both eyes and within 1e-9,
// whatever the roll and eye distance. The cases place the closed threshold between 0.16 (closed)
// and 0.18 (open).
TEST(FaceMeasures, EyeAspectRatioFollowsTheLidsWhateverTheRollAndSize) {
    struct Case {
        double ratio, roll, eyeDistance;
        bool closed;
    };
    const Case cases[] = {{0.34, 0, 100, false}, {0.34, 30, 40, false}, {0.18, -20, 100, false},
                          {0.16, 0, 100, true},  {0.1, 45, 300, true},  {0.0, 0, 100, true}};
    for (const auto& c : cases) {
        const FaceLandmarks face =
            syntheticFace({.eyeDistance = c.eyeDistance, .eyeRatio = c.ratio, .rollDegrees = c.roll});
        // leftEyeFirst and rightEyeFirst choose which six-point eye block the ratio reads.
        const double left = eyeAspectRatio(face, FaceLandmarks::leftEyeFirst);
        const double right = eyeAspectRatio(face, FaceLandmarks::rightEyeFirst);
        EXPECT_NEAR(left, c.ratio, 1e-9) << c.ratio << " rolled " << c.roll;
        EXPECT_NEAR(right, c.ratio, 1e-9) << c.ratio << " rolled " << c.roll;
        EXPECT_EQ(eyeLooksClosed(left), c.closed) << c.ratio;
    }
}

// Copying point 39 onto 36 leaves the left eye with no width. The ratio must be NaN, not infinite,
// and eyeLooksClosed must answer false for NaN, so an unmeasurable eye never counts as shut.
TEST(FaceMeasures, AnEyeWithoutWidthHasNoRatioAndIsNotJudgedClosed) {
    FaceLandmarks face = syntheticFace({});
    face.points[39] = face.points[36];
    const double ratio = eyeAspectRatio(face, FaceLandmarks::leftEyeFirst);
    EXPECT_TRUE(std::isnan(ratio));
    EXPECT_FALSE(eyeLooksClosed(ratio));
}

// Both signs and a non-round angle must come back exactly. Coincident eye centres must give 0, not
// an undefined angle.
TEST(FaceMeasures, RollIsPositiveWhenTheRightEyeSitsLower) {
    for (double roll : {0.0, 20.0, -20.0, 12.6, -45.0}) {
        const FaceLandmarks face = syntheticFace({.rollDegrees = roll});
        EXPECT_NEAR(rollDegrees(leftEyeCentre(face), rightEyeCentre(face)), roll, 1e-9);
    }
    EXPECT_EQ(rollDegrees({5, 5}, {5, 5}), 0);
}

TEST(FaceMeasures, SmileScoreReadsTheCornersAndWidthAlongTheEyeLine) {
    struct Case {
        const char* what;
        FaceShape shape;
        double score;
        bool smiling;
    };
    const Case cases[] = {
        {"neutral", {}, 0, false},
        {"corners lifted", {.cornerLift = 0.15}, 0.15, true},
        {"widened", {.mouthWidth = 1.1}, 0.15, true},
        {"half smile", {.mouthWidth = 0.84, .cornerLift = 0.03}, 0.05, false},
        {"widened and lifted a little, as on a vowel", {.mouthWidth = 0.9, .cornerLift = 0.05}, 0.1, false},
        {"corners down", {.cornerLift = -0.05}, -0.05, false},
        {"smile on a rolled face", {.mouthWidth = 0.9, .cornerLift = 0.1, .rollDegrees = 25}, 0.15, true},
        {"smile on a small face", {.eyeDistance = 30, .mouthWidth = 0.9, .cornerLift = 0.1}, 0.15, true},
    };
    for (const auto& c : cases) {
        const double score = smileScore(syntheticFace(c.shape));
        EXPECT_NEAR(score, c.score, 1e-9) << c.what;
        EXPECT_EQ(looksSmiling(score), c.smiling) << c.what;
    }
}

// Copying the right eye's points 42–47 onto the left eye's 36–41 makes the eye distance zero. The
// score must then be exactly 0 even with corners lifted by 0.3.
TEST(FaceMeasures, AFaceWhoseEyesCoincideDoesNotSmile) {
    FaceLandmarks face = syntheticFace({.cornerLift = 0.3});
    for (int i = 42; i < 48; ++i) face.points[i] = face.points[i - 6];
    EXPECT_EQ(smileScore(face), 0);
}

// The face with its nose tip moved `noseShift` eye distances along the eye line (towards the
// picture's right) and the jaw line's two sides `outlineShift`, as a head turning moves them.
FaceLandmarks withHeadTurned(FaceLandmarks face, double noseShift, double outlineShift) {
    // (ex, ey) runs from the left eye centre to the right one, so each shift follows the eye line
    // and is scaled by the eye distance, whatever the roll.
    const FacePoint left = leftEyeCentre(face), right = rightEyeCentre(face);
    const double ex = right.x - left.x, ey = right.y - left.y;  // one eye distance along the eye line
    face.points[FaceLandmarks::noseTip].x += noseShift * ex;
    face.points[FaceLandmarks::noseTip].y += noseShift * ey;
    for (int i = FaceLandmarks::jawFirst; i <= FaceLandmarks::jawLast; ++i) {
        face.points[i].x += outlineShift * ex;
        face.points[i].y += outlineShift * ey;
    }
    return face;
}

// nose is the nose tip's offset along the eye line, in eye distances. outline divides the nose's
// offset from the jaw line's middle by the jaw's 1.9 span, so nose +0.1 with jaw −0.1 gives
// 0.2/1.9. Moving only the mouth must leave both at 0.
TEST(FaceMeasures, HeadTurnReadsTheNoseAgainstTheEyesAndTheOutlineNotTheMouth) {
    // The synthetic jaw line spans 1.9 eye distances, centred under the eyes.
    struct Case {
        const char* what;
        FaceLandmarks face;
        double nose, outline;
    };
    const Case cases[] = {
        {"frontal", syntheticFace({}), 0, 0},
        {"the mouth moved aside as when speaking", syntheticFace({.cornerLift = 0.05, .mouthShift = 0.1}), 0,
         0},
        {"the nose turned towards the right eye", withHeadTurned(syntheticFace({}), 0.1, 0), 0.1, 0.1 / 1.9},
        {"towards the left eye", withHeadTurned(syntheticFace({}), -0.1, 0), -0.1, -0.1 / 1.9},
        {"the outline moved the other way", withHeadTurned(syntheticFace({}), 0.1, -0.1), 0.1, 0.2 / 1.9},
        {"turned, leaning and small",
         withHeadTurned(syntheticFace({.eyeDistance = 30, .rollDegrees = -25}), 0.1, -0.1), 0.1, 0.2 / 1.9},
    };
    for (const auto& c : cases) {
        const HeadTurn turn = headTurn(c.face);
        EXPECT_NEAR(turn.nose, c.nose, 1e-9) << c.what;
        EXPECT_NEAR(turn.outline, c.outline, 1e-9) << c.what;
    }
    // With coincident eyes there is no eye line to measure along, so both readings must be exactly
    // 0 even with the nose shifted.
    FaceLandmarks eyesTogether = withHeadTurned(syntheticFace({}), 0.1, 0);
    for (int i = 42; i < 48; ++i) eyesTogether.points[i] = eyesTogether.points[i - 6];
    EXPECT_EQ(headTurn(eyesTogether).nose, 0);
    EXPECT_EQ(headTurn(eyesTogether).outline, 0);
}

}  // namespace
