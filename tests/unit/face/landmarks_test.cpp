// Mirroring, averaging and re-boxing landmark sets, and how one face's placements are combined.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SyntheticFace.h"
#include "platform/face/FaceMeasures.h"
#include "platform/face/LandmarkPlacement.h"

namespace {

using namespace orvid;
using orvid::testing::syntheticFace;

FaceLandmarks shifted(FaceLandmarks face, double dx, double dy) {
    for (auto& p : face.points) p = {p.x + dx, p.y + dy};
    face.box.x += dx;
    face.box.y += dy;
    return face;
}

TEST(FaceLandmarks, MirroringSwapsSidesAndTwiceGivesTheFaceBack) {
    // A face leaning to the right, looking to the right, with a half-closed left eye.
    FaceLandmarks face = syntheticFace({.centreX = 200, .mouthShift = 0.1, .rollDegrees = 10});
    for (int i : {37, 38}) face.points[i].y += 6;
    const int width = 640;
    const FaceLandmarks mirror = mirrored(face, width);

    // The eye on the picture's left becomes the eye on the mirror's right, and so on.
    EXPECT_NEAR(leftEyeCentre(mirror).x, width - 1 - rightEyeCentre(face).x, 1e-9);
    EXPECT_NEAR(rightEyeCentre(mirror).y, leftEyeCentre(face).y, 1e-9);
    EXPECT_NEAR(eyeAspectRatio(mirror, FaceLandmarks::rightEyeFirst),
                eyeAspectRatio(face, FaceLandmarks::leftEyeFirst), 1e-9);
    EXPECT_NEAR(mouthCentre(mirror).x, width - 1 - mouthCentre(face).x, 1e-9);
    EXPECT_NEAR(rollDegrees(leftEyeCentre(mirror), rightEyeCentre(mirror)),
                -rollDegrees(leftEyeCentre(face), rightEyeCentre(face)), 1e-9);
    EXPECT_NEAR(smileScore(mirror), smileScore(face), 1e-9);
    EXPECT_EQ(mirror.box.x, width - face.box.maxX());

    const FaceLandmarks back = mirrored(mirror, width);
    for (int i = 0; i < FaceLandmarks::count; ++i) {
        EXPECT_NEAR(back.points[i].x, face.points[i].x, 1e-9) << i;
        EXPECT_NEAR(back.points[i].y, face.points[i].y, 1e-9) << i;
    }
    EXPECT_NEAR(back.box.x, face.box.x, 1e-9);
    EXPECT_NEAR(back.box.width, face.box.width, 1e-9);
}

TEST(FaceLandmarks, AveragedIsThePointByPointMean) {
    const FaceLandmarks face = syntheticFace({});
    const FaceLandmarks mean = averaged({face, shifted(face, 4, -2), shifted(face, 8, 2)});
    EXPECT_NEAR(mean.points[30].x, face.points[30].x + 4, 1e-9);
    EXPECT_NEAR(mean.points[30].y, face.points[30].y, 1e-9);
    EXPECT_EQ(mean.box, face.box);
    EXPECT_TRUE(averaged({}).box.isZero());
}

TEST(FaceLandmarks, TheBoxAroundLandmarksHoldsTheFaceAndFollowsIt) {
    const FaceLandmarks face = syntheticFace({.centreX = 300, .centreY = 200, .eyeDistance = 100});
    const Rect box = boxAroundLandmarks(face);
    EXPECT_NEAR(box.width, box.height, 1e-9);
    EXPECT_NEAR(box.midX(), 300, 1e-9);                           // centred between the jaw's ends
    EXPECT_LT(box.minY(), face.points[19].y);                     // above the brows
    EXPECT_NEAR(box.maxY(), face.points[8].y, 0.1 * box.height);  // down to about the chin
    const Rect moved = boxAroundLandmarks(shifted(face, 30, -10));
    EXPECT_NEAR(moved.x, box.x + 30, 1e-9);
    EXPECT_NEAR(moved.y, box.y - 10, 1e-9);
}

TEST(LandmarkPlacement, SpreadIsInEyeDistances) {
    const FaceLandmarks face = syntheticFace({.eyeDistance = 80});
    EXPECT_EQ(placementSpread(face, face), 0);
    EXPECT_NEAR(placementSpread(face, shifted(face, 8, 0)), 0.1, 1e-9);
    FaceLandmarks blind = face;
    for (int i = 42; i < 48; ++i) blind.points[i] = blind.points[i - 6];
    EXPECT_TRUE(std::isinf(placementSpread(blind, face)));
}

// Predictions scripted per call: the face as the model places it from the given box, on the
// picture or on its mirror image.
struct ScriptedModel {
    int width = 640;
    FaceLandmarks face = syntheticFace({.centreX = 250, .centreY = 200, .eyeDistance = 80});
    double mirrorOffset = 0;      // how far the mirror's placement strays, in pixels
    double secondLookOffset = 0;  // how far a placement from a box other than the found one strays
    Rect found{150, 150, 200, 200};
    std::vector<Rect> pictureBoxes, mirrorBoxes;

    LandmarkPlacement placement() {
        return {width,
                [this](const Rect& box) {
                    pictureBoxes.push_back(box);
                    return shifted(face, box == found ? 0 : secondLookOffset, 0);
                },
                [this](const Rect& box) {
                    mirrorBoxes.push_back(box);
                    const double stray = mirrorOffset + (pictureBoxes.size() > 1 ? secondLookOffset : 0);
                    return mirrored(shifted(face, stray, 0), width);
                }};
    }
};

TEST(LandmarkPlacement, AveragesThePictureAndItsMirrorOnTheFoundAndTheCalledForBoxes) {
    ScriptedModel model;
    model.mirrorOffset = 4;  // 0.05 eye distances
    model.secondLookOffset = 2;
    const auto face = model.placement().place(model.found, 0.9);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->box, model.found);
    // (0 + 4 + 2 + 6) / 4
    EXPECT_NEAR(face->points[30].x, model.face.points[30].x + 3, 1e-9);
    ASSERT_EQ(model.pictureBoxes.size(), 2u);
    ASSERT_EQ(model.mirrorBoxes.size(), 2u);
    EXPECT_EQ(model.mirrorBoxes[0], (Rect{640 - 350, 150, 200, 200}));  // the found box, mirrored
    EXPECT_EQ(model.mirrorBoxes[1].x, model.width - model.pictureBoxes[1].maxX());
}

TEST(LandmarkPlacement, ASecondLookThatStraysIsLeftOut) {
    ScriptedModel model;
    model.secondLookOffset = 12;  // 0.15 eye distances: a turned face's extent misleads the box
    const auto face = model.placement().place(model.found, 0.9);
    ASSERT_TRUE(face);
    EXPECT_NEAR(face->points[30].x, model.face.points[30].x, 1e-9);
}

TEST(LandmarkPlacement, AWeakFindThatTheMirrorDoesNotConfirmIsNoFace) {
    struct Case {
        double confidence, mirrorOffset;
        bool face;
    };
    const Case cases[] = {
        {0.2, 4, true}, {0.2, 11, false}, {-0.1, 9, true}, {0.6, 40, true}, {0.49, 40, false}};
    for (const auto& c : cases) {
        ScriptedModel model;
        model.mirrorOffset = c.mirrorOffset;
        EXPECT_EQ(model.placement().place(model.found, c.confidence).has_value(), c.face)
            << "confidence " << c.confidence << ", mirror " << c.mirrorOffset << " px off";
    }
}

}  // namespace
