#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../face/SyntheticFace.h"
#include "platform/face/FaceFeatureBuilder.h"
#include "selfie/faceAntispoofingProcess.h"

using namespace orvid;

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 540;

// A BGR frame whose pixel (x, y) holds (x % 256, y % 256, 7): a crop shows where it was cut.
Image gradientFrame(int width = kWidth, int height = kHeight) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = static_cast<std::uint8_t>(x % 256);
            p[1] = static_cast<std::uint8_t>(y % 256);
            p[2] = 7;
        }
    return Image(width, height, 3, std::move(pixels));
}

// A face with the given eye and mouth heights, in the middle of a 960 x 540 frame, with every
// position and its face angle reported, eyes open and no smile.
FaceFeature faceWith(double leftEyeY, double rightEyeY, double mouthY) {
    FaceFeature face;
    face.bounds = {400, 200, 100, 120};
    face.hasLeftEyePosition = face.hasRightEyePosition = face.hasMouthPosition = face.hasFaceAngle = true;
    face.leftEyePosition = {430, leftEyeY};
    face.rightEyePosition = {470, rightEyeY};
    face.mouthPosition = {450, mouthY};
    return face;
}

// A face whose turn measure is exactly `rotation` (right eye at 200, mouth at 300, left eye at
// 400 + 2 R, which keeps every step of the arithmetic exact for whole values). Its eyes lie further
// apart the further it turns: faces a few degrees apart only are the same face.
FaceFeature faceTurnedExactlyBy(double rotation) { return faceWith(400 + 2 * rotation, 200, 300); }

// A face turned as a head turns, its turn measure `rotation` within a rounding error: the eyes stay
// (at 400 and 200), the mouth moves along the eye line.
FaceFeature faceTurnedBy(double rotation) {
    return faceWith(400, 200, 300 - 100 * rotation / (100 + rotation));
}

// A face whose mouth is level with its right eye: R is infinite.
FaceFeature faceWithInfiniteTurn() { return faceWith(400, 200, 200); }

// A face whose R is not a number: the half eye distance vanishes when added to the right eye's
// height, so the numerator and the denominator are both zero.
FaceFeature faceWithUndefinedTurn() {
    const double high = std::ldexp(1.0, 56);  // doubles are 16 apart up there
    return faceWith(high + 16, high, high);
}

FaceFeature withEyesClosed(FaceFeature face) {
    face.leftEyeClosed = face.rightEyeClosed = true;
    return face;
}

// A mouth with this smile score, judged smiling above the detector's threshold.
FaceFeature withMouth(FaceFeature face, double smileScore) {
    face.smileScore = smileScore;
    face.hasSmile = smileScore > 0.125;
    return face;
}

FaceFeature smiling(FaceFeature face) { return withMouth(face, 0.2); }

// Eyes measured at `openness` of the person's open level, judged closed below 0.8 of it.
FaceFeature withEyesAt(FaceFeature face, double openness) {
    face.hasEyeOpenness = true;
    face.eyeOpenness = openness;
    face.leftEyeClosed = face.rightEyeClosed = openness < 0.8;
    return face;
}

// The nose `nose` eye distances off the middle of the eyes and `outline` outline widths off the
// middle of the face's outline, towards the right eye.
FaceFeature withHeadTurn(FaceFeature face, double nose, double outline) {
    face.hasHeadTurn = true;
    face.noseTurn = nose;
    face.outlineTurn = outline;
    return face;
}

FaceFeature withoutFaceAngle(FaceFeature face) {
    face.hasFaceAngle = false;
    return face;
}

// A face whose reflected rectangle (top-left origin, as the guide region is measured) is `rect`.
FaceFeature faceOccupying(const Rect& rect, int width = kWidth, int height = kHeight) {
    FaceFeature face = faceTurnedBy(30);
    face.bounds = {width - rect.x - rect.width, height - rect.y - rect.height, rect.width, rect.height};
    return face;
}

// The face moved across the frame by `eyeDistances` (of faceWith's 204 px), towards the buffer's
// right.
FaceFeature movedBy(FaceFeature face, double eyeDistances) {
    const double shift = eyeDistances * std::hypot(40, 200);
    for (FacePoint* p : {&face.leftEyePosition, &face.rightEyePosition, &face.mouthPosition}) p->x += shift;
    return face;
}

// Answers each selfie call with the faces the test put in `next`.
class ScriptedDetector : public orvFaceDetector {
public:
    void recognize(const Image&, const Completion& completion) override { completion(next); }
    std::vector<FaceFeature> next;
};

class LivenessStateMachine : public ::testing::Test {
protected:
    LivenessStateMachine() {
        auto scripted = std::make_unique<ScriptedDetector>();
        detector_ = scripted.get();
        machine = std::make_unique<faceAntispoofingProcess>(std::move(scripted));
    }

    // One frame showing `faces`, `cameraFrames` camera frames after the frame before; a rejected
    // frame resets the machine, as the selfie screen does. The faces' eyes and mouth are moved by a
    // sixteenth of a pixel or so from one frame to the next, as the landmarks of a living face
    // wander (a face read exactly as in the frames before is a still picture), unless `exactly`.
    bool feed(std::vector<FaceFeature> faces, const Image& frame, int cameraFrames = 1,
              bool exactly = false) {
        const double wander = exactly ? 0 : (frames_++ % 5) / 16.0;
        for (FaceFeature& face : faces)
            for (FacePoint* p : {&face.leftEyePosition, &face.rightEyePosition, &face.mouthPosition})
                p->x += wander;
        detector_->next = faces;
        int calls = 0;
        bool accepted = false;
        machine->faceImageDidReady(
            frame,
            [&](const std::vector<FaceFeature>& answered, bool ok) {
                ++calls;
                accepted = ok;
                EXPECT_EQ(answered, ok ? faces : std::vector<FaceFeature>{});
            },
            cameraFrames);
        EXPECT_EQ(calls, 1);
        if (!accepted) machine->flush();
        return accepted;
    }
    bool show(const FaceFeature& face) { return feed({face}, frame_); }
    bool showNothing() { return feed({}, frame_); }
    // Each position held for `frames` frames: a turn finishes once the head is back over three.
    // A head turns through the positions between; tests list them.
    void showTurns(const std::vector<double>& rotations, int frames = 3) {
        for (double rotation : rotations) {
            const FaceFeature face = std::isinf(rotation) ? faceWithInfiniteTurn() : faceTurnedBy(rotation);
            for (int frame = 0; frame < frames; ++frame) ASSERT_TRUE(show(face)) << rotation;
        }
    }
    // Shows every face in turn; the moves the machine reported done at any frame, as the screen
    // asks before every frame.
    std::set<std::string> play(const std::vector<FaceFeature>& faces, bool exactly = false) {
        std::set<std::string> done;
        for (const FaceFeature& face : faces) {
            EXPECT_TRUE(feed({face}, frame_, 1, exactly));
            for (const char* move : {"01", "02", "03", "04", "05"})
                if (machine->didMoveDone(move)) done.insert(move);
        }
        return done;
    }
    int count(const char* move) const { return machine->moveCounter().at(move); }

    ScriptedDetector* detector_ = nullptr;
    std::unique_ptr<faceAntispoofingProcess> machine;
    Image frame_ = gradientFrame();
    int frames_ = 0;
};

// `count` frames of `face`.
std::vector<FaceFeature> held(const FaceFeature& face, int count) {
    return std::vector<FaceFeature>(count, face);
}

std::vector<FaceFeature> operator+(std::vector<FaceFeature> first, const std::vector<FaceFeature>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

}  // namespace

TEST(LivenessTurnMeasure, FollowsTheEyesAndMouthHeights) {
    EXPECT_NEAR(faceAntispoofingProcess::faceRotation(faceWith(300, 200, 260)), -16.6667, 1e-4);
    EXPECT_DOUBLE_EQ(faceAntispoofingProcess::faceRotation(faceWith(200, 300, 250)), 200);
    EXPECT_EQ(faceAntispoofingProcess::faceRotation(faceWith(250, 250, 100)), 0);
    EXPECT_EQ(faceAntispoofingProcess::faceRotation(faceWith(250, 250, 250)), 0);  // level eyes first
    EXPECT_EQ(faceAntispoofingProcess::faceRotation(faceTurnedExactlyBy(-5)), -5);
    EXPECT_NEAR(faceAntispoofingProcess::faceRotation(faceTurnedBy(-5)), -5, 1e-9);

    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(faceAntispoofingProcess::faceRotation(faceWithInfiniteTurn()), infinity);
    EXPECT_TRUE(std::isnan(faceAntispoofingProcess::faceRotation(faceWithUndefinedTurn())));
}

// The selfie call's report of a face whose mouth lies `mouthShift` eye distances off the middle of
// its eyes (towards the picture's right), leaning `roll` degrees in the picture's plane.
FaceFeature selfieFace(double mouthShift, double roll) {
    const auto marks = orvid::testing::syntheticFace(
        {.centreX = 270, .centreY = 400, .mouthShift = mouthShift, .rollDegrees = roll});
    return faceFeatureFrom(marks, ImageOrientation::leftMirrored, 540, 960);
}

TEST(LivenessTurnMeasure, AFaceLeaningInThePictureReadsAsTheSameFaceHeldLevel) {
    for (const double shift : {0.0, 0.1, -0.1}) {
        const double level = faceAntispoofingProcess::faceRotation(selfieFace(shift, 0));
        for (const double roll : {-20.0, -8.0, 8.0, 20.0}) {
            FaceFeature leaning = selfieFace(shift, roll);
            ASSERT_TRUE(leaning.hasFaceAngle);
            EXPECT_NEAR(std::abs(leaning.faceAngle), std::abs(roll), 1e-3);
            EXPECT_NEAR(faceAntispoofingProcess::faceRotation(leaning), level, 1e-6) << shift << " " << roll;
            // Read along the buffer's axes alone, the lean would look like a turn.
            leaning.hasFaceAngle = false;
            EXPECT_GT(std::abs(faceAntispoofingProcess::faceRotation(leaning) - level), 10)
                << shift << " " << roll;
        }
    }
    // The mouth off towards the right eye (the picture's right) reads positive, and further per
    // eye distance than towards the left eye.
    EXPECT_NEAR(faceAntispoofingProcess::faceRotation(selfieFace(0.1, 15)), 25, 1e-6);
    EXPECT_NEAR(faceAntispoofingProcess::faceRotation(selfieFace(-0.1, 15)), -100.0 / 6, 1e-6);
}

TEST(LivenessTurnMeasure, HasPositionFlagsAreNotConsulted) {
    FaceFeature face = faceWith(300, 200, 260);
    face.hasLeftEyePosition = face.hasRightEyePosition = face.hasMouthPosition = false;
    EXPECT_NEAR(faceAntispoofingProcess::faceRotation(face), -16.6667, 1e-4);
}

TEST(LivenessGuideRegion, IsTheCentralBandOfTheLongerSide) {
    EXPECT_EQ(faceAntispoofingProcess::guideRegion(960, 540), (Rect{192, 0, 576, 540}));
    EXPECT_EQ(faceAntispoofingProcess::guideRegion(540, 960), (Rect{192, 0, 156, 540}));
}

TEST_F(LivenessStateMachine, AcceptsOnlyAFaceMoreThan85PercentInsideTheGuideRegion) {
    struct Case {
        Rect face;  // top-left origin
        bool accepted;
    };
    const Case cases[] = {
        {{192, 0, 100, 120}, true},            // on the left edge, wholly inside
        {{668, 420, 100, 120}, true},          // in the bottom-right corner of the region
        {{177, 200, 100, 120}, false},         // 85 % inside over the left edge: exactly 0.85 is rejected
        {{178, 200, 100, 120}, true},          // 86 %
        {{177.000004, 200, 100, 120}, false},  // 0.85000004: 0.85 once in single precision
        {{683, 200, 100, 120}, false},         // 85 % over the right edge
        {{682, 200, 100, 120}, true},         {{400, -30, 100, 120}, false},  // 75 % below the frame's top
        {{400, 438, 100, 120}, false},                                        // 85 % above the frame's bottom
        {{400, 437, 100, 120}, true},                                         // 85.8 %
        {{50, 200, 100, 120}, false},                                         // left of the region entirely
        {{868, 200, 92, 120}, false},                                         // right of it
        {{768, 200, 40, 120}, false},                                         // touching it only
        {{400, 200, 0, 120}, false},                                          // no area
    };
    for (const Case& c : cases)
        EXPECT_EQ(show(faceOccupying(c.face)), c.accepted) << c.face.x << "," << c.face.y;
}

TEST_F(LivenessStateMachine, RejectedFramesAnswerNothingAndLeaveTheMachineAlone) {
    showTurns({2, 20, 40});
    const FaceFeature armed = faceTurnedBy(80);
    const std::vector<std::vector<FaceFeature>> rejected = {
        {}, {armed, armed}, {faceOccupying({177, 200, 100, 120})}};
    for (const auto& faces : rejected) {
        detector_->next = faces;
        int calls = 0;
        machine->faceImageDidReady(frame_, [&](const std::vector<FaceFeature>& answered, bool ok) {
            ++calls;
            EXPECT_TRUE(answered.empty());
            EXPECT_FALSE(ok);
        });
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(machine->rotationRightDetected(), 1);  // still armed: only the caller resets
    }
    showTurns({20, 5});
    EXPECT_EQ(count("05"), 1);
}

TEST_F(LivenessStateMachine, ADetectorThatNeverAnswersStillGetsTheCallerAnAnswer) {
    struct Silent : orvFaceDetector {
        void recognize(const Image&, const Completion&) override {}
    };
    faceAntispoofingProcess silentMachine(std::make_unique<Silent>());
    int calls = 0;
    silentMachine.faceImageDidReady(frame_, [&](const std::vector<FaceFeature>& faces, bool ok) {
        ++calls;
        EXPECT_TRUE(faces.empty());
        EXPECT_FALSE(ok);
    });
    EXPECT_EQ(calls, 1);
}

TEST_F(LivenessStateMachine, TurnsAreCountedWhenArmedThenFinishedOnTheSameSide) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<double> rotations;  // each held three frames
        int right, left, either;        // counters "05", "04", "02"
        int rightArmed, leftArmed;
    };
    const Case cases[] = {
        {{2, 20, 40, 80, 40, 5}, 1, 0, 1, 0, 0},
        {{2, 20, 40, 80, 30, 50, 25, 7}, 1, 0, 1, 0, 0},  // between the limits changes nothing
        {{2, 20, 40, 10, -5}, 0, 0, 0, 1, 0},  // through to the other side finishes and arms nothing
        {{-2, -12, -20, -12, -5}, 0, 1, 1, 0, 0},
        {{-2, -9, -16, 3}, 0, 0, 0, 0, 1},       // a positive finish does not end a negative turn
        {{2, 9, 16, 5}, 0, 0, 0, 0, 0},          // the positive side arms beyond 16.3 only
        {{2, 11, 17, 11, 5}, 1, 0, 1, 0, 0},     //
        {{-2, -7, -12, -5}, 0, 0, 0, 0, 0},      // and the negative side beyond 12.3 only: the same
        {{-2, -9, -13, -9, -5}, 0, 1, 1, 0, 0},  // mouth offset, 0.07 eye distances, either way
        {{2, 20, 40, 10, 0}, 0, 0, 0, 1, 0},     // R = 0 finishes neither side
        {{-2, -12, -20, -12, 0}, 0, 0, 0, 0, 1},
        {{2, 20, 40, 80, 40, 5, 5, 20, 40, 80, 40, 5}, 2, 0, 2, 0, 0},
        {{2, 20, 40, 10, -12, -20, -12, 5, -5}, 1, 1, 2, 0, 0},
        {{inf}, 0, 0, 0, 1, 0},  // an infinite R arms
        // A head already turned when first seen, coming back: no turn out was seen.
        {{40, 20, 2}, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        machine->flush();
        showTurns(c.rotations);
        SCOPED_TRACE(::testing::PrintToString(c.rotations));
        EXPECT_EQ(count("05"), c.right);
        EXPECT_EQ(count("04"), c.left);
        EXPECT_EQ(count("02"), c.either);
        EXPECT_EQ(machine->rotationRightDetected(), c.rightArmed);
        EXPECT_EQ(machine->rotationLeftDetected(), c.leftArmed);
    }
}

TEST_F(LivenessStateMachine, AMouthOffTheMiddleArmsATurnOnlyWhenTheNoseAndOutlineShowIt) {
    // The mouth goes out to R = 25 (or -20) and back; the nose and the outline read as given while
    // it is off the front.
    struct Case {
        const char* what;
        double side, nose, outline;
        int turns;
    };
    const Case cases[] = {
        {"a head turning to the right", 1, 0.12, 0.08, 1},
        {"a head turning to the left", -1, -0.12, -0.08, 1},
        {"the nose and outline barely turned", 1, 0.06, 0.08, 0},
        {"the outline frontal", 1, 0.12, 0.01, 0},
        {"a man speaking, his head frontal", -1, -0.04, -0.03, 0},
        {"the nose and outline turned the other way", 1, -0.12, -0.08, 0},
    };
    for (const Case& c : cases) {
        machine->flush();
        SCOPED_TRACE(c.what);
        for (double rotation : {2.0, 12.0, 20.0, 25.0, 20.0, 12.0, 2.0}) {
            const double r = c.side > 0 ? rotation : -rotation * 0.8;
            const bool front = rotation < 10;
            const FaceFeature face = withHeadTurn(faceTurnedBy(r), front ? 0 : c.nose, front ? 0 : c.outline);
            for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(show(face));
        }
        EXPECT_EQ(count(c.side > 0 ? "05" : "04"), c.turns);
        EXPECT_EQ(count("02"), c.turns);
    }
}

TEST_F(LivenessStateMachine, TurnsFinishStrictlyBelowEight) {
    for (const double side : {1.0, -1.0}) {
        machine->flush();
        SCOPED_TRACE(side);
        for (const double rotation : {2.0, 11.0, 20.0, 14.0, 8.0})
            for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(show(faceTurnedExactlyBy(side * rotation)));
        EXPECT_EQ(count("02"), 0);
        for (int frame = 0; frame < 2; ++frame) ASSERT_TRUE(show(faceTurnedExactlyBy(side * 7)));
        EXPECT_EQ(count("02"), 1);
        EXPECT_EQ(count(side > 0 ? "05" : "04"), 1);
    }
}

TEST_F(LivenessStateMachine, OneFrameReadFrontalAmidATurnedHeadIsNoReturn) {
    // The landmarks of a photograph of a turned head, misread at one angle as it leans.
    showTurns({2, 12, 25});
    showTurns({5}, 1);
    showTurns({25});
    EXPECT_EQ(count("02"), 0);
    EXPECT_EQ(machine->rotationRightDetected(), 1);
    showTurns({15});
    showTurns({5}, 2);  // two frames of the last three back
    EXPECT_EQ(count("05"), 1);
    EXPECT_EQ(count("02"), 1);
}

TEST_F(LivenessStateMachine, AnUndefinedTurnSatisfiesNoTest) {
    // (Its eyes lie far from any face's: shown after one, it would start the move over.)
    ASSERT_TRUE(show(smiling(faceWithUndefinedTurn())));
    ASSERT_TRUE(show(withEyesClosed(faceWithUndefinedTurn())));
    ASSERT_TRUE(show(smiling(faceWithUndefinedTurn())));
    EXPECT_EQ(machine->rotationRightDetected(), 0);
    EXPECT_EQ(machine->rotationLeftDetected(), 0);
    EXPECT_EQ(machine->processStep(), 0);
    for (const char* move : {"01", "02", "03", "04", "05"}) EXPECT_EQ(count(move), 0) << move;
}

TEST_F(LivenessStateMachine, KeepsTheMostFrontalFaceAndItsCrop) {
    const Image first = gradientFrame(), second = gradientFrame(), third = gradientFrame();
    ASSERT_TRUE(feed({faceTurnedExactlyBy(10)}, first));  // the first must lie strictly below 10
    EXPECT_EQ(machine->processStep(), 0);
    ASSERT_TRUE(feed({faceTurnedExactlyBy(-4)}, first));
    ASSERT_TRUE(feed({faceTurnedExactlyBy(4)}, second));  // equal values keep the earlier face
    EXPECT_EQ(machine->processStep(), 1);
    EXPECT_EQ(machine->bestAngle(), 4);
    EXPECT_EQ(machine->bestFaceImage().data(), first.data());
    ASSERT_TRUE(feed({faceTurnedExactlyBy(0)}, third));
    EXPECT_EQ(machine->processStep(), 2);
    EXPECT_EQ(machine->bestAngle(), 0);
    EXPECT_EQ(machine->bestFaceImage().data(), third.data());

    // The face (400, 200, 100, 120) from the bottom left is (400, 220) from the top left; the crop
    // (350, 205.6, 195, 148.8) widens to whole pixels.
    const Image& crop = machine->bestFaceImageCropped();
    ASSERT_EQ(crop.width(), 195);
    ASSERT_EQ(crop.height(), 150);
    EXPECT_EQ(crop.data()[0], 350 % 256);
    EXPECT_EQ(crop.data()[1], 205 % 256);
}

TEST_F(LivenessStateMachine, AFaceIsRecordedAsFrontalOnlyWhenFullyReportedWithEyesOpen) {
    auto without = [](void (*change)(FaceFeature&)) {
        FaceFeature face = faceTurnedBy(2);
        change(face);
        return face;
    };
    const FaceFeature refused[] = {
        without([](FaceFeature& f) { f.hasFaceAngle = false; }),
        without([](FaceFeature& f) { f.hasLeftEyePosition = false; }),
        without([](FaceFeature& f) { f.hasRightEyePosition = false; }),
        without([](FaceFeature& f) { f.hasMouthPosition = false; }),
        without([](FaceFeature& f) { f.leftEyeClosed = true; }),
        without([](FaceFeature& f) { f.rightEyeClosed = true; }),
        faceWithInfiniteTurn(),
    };
    for (const FaceFeature& face : refused) ASSERT_TRUE(show(face));
    EXPECT_EQ(machine->processStep(), 0);
    EXPECT_TRUE(machine->bestFaceImage().empty());
    ASSERT_TRUE(show(faceTurnedBy(2)));
    EXPECT_EQ(machine->processStep(), 1);
}

TEST_F(LivenessStateMachine, ARunOfClosedEyeFramesCountsOneBlinkWhenItEnds) {
    const FaceFeature open = faceTurnedBy(0), closed = withEyesClosed(faceTurnedBy(0));
    ASSERT_TRUE(show(closed));
    ASSERT_TRUE(show(closed));
    EXPECT_EQ(machine->blinkCounter(), 2);
    ASSERT_TRUE(show(open));
    EXPECT_EQ(count("01"), 1);
    EXPECT_EQ(machine->blinkCounter(), 0);

    // Closed eyes count only below 15; a turned face ends a run like open eyes do.
    ASSERT_TRUE(show(withEyesClosed(faceTurnedBy(-16))));
    EXPECT_EQ(machine->blinkCounter(), 0);
    ASSERT_TRUE(show(withEyesClosed(faceTurnedBy(-14))));
    EXPECT_EQ(machine->blinkCounter(), 1);
    ASSERT_TRUE(show(withEyesClosed(faceTurnedBy(-18))));
    EXPECT_EQ(count("01"), 2);
    machine->flush();
    ASSERT_TRUE(show(withEyesClosed(faceTurnedExactlyBy(-15))));
    EXPECT_EQ(machine->blinkCounter(), 0);
    // An infinite R ends a run too (its mouth lies far from any face's: it starts the move over).
    ASSERT_TRUE(show(withEyesClosed(faceTurnedBy(0))));
    ASSERT_TRUE(show(withEyesClosed(faceWithInfiniteTurn())));
    EXPECT_EQ(machine->blinkCounter(), 0);
}

TEST_F(LivenessStateMachine, AShallowBlinkEndedOnAFrontalFaceCountsOneBlink) {
    FaceFeature reopened = faceTurnedBy(0);
    reopened.shallowBlinkEnded = true;
    ASSERT_TRUE(show(reopened));
    EXPECT_EQ(count("01"), 1);
    ASSERT_TRUE(show(faceTurnedBy(0)));
    EXPECT_EQ(count("01"), 1);

    // A head turned as far as closed eyes do not count either.
    FaceFeature turned = faceTurnedBy(-16);
    turned.shallowBlinkEnded = true;
    ASSERT_TRUE(show(turned));
    EXPECT_EQ(count("01"), 1);
}

TEST_F(LivenessStateMachine, ARejectedFrameLosesTheBlinkRun) {
    ASSERT_TRUE(show(withEyesClosed(faceTurnedBy(0))));
    ASSERT_FALSE(showNothing());
    ASSERT_TRUE(show(faceTurnedBy(0)));
    EXPECT_EQ(count("01"), 0);
}

TEST_F(LivenessStateMachine, BlinkIsDoneAfterTwoBlinksAndAFrontalFace) {
    const FaceFeature closed = withEyesClosed(faceTurnedBy(0));
    const FaceFeature openNoAngle = withoutFaceAngle(faceTurnedBy(0));
    for (int blink = 0; blink < 2; ++blink) {
        EXPECT_FALSE(machine->didMoveDone("01"));
        ASSERT_TRUE(show(closed));
        ASSERT_TRUE(show(openNoAngle));
    }
    EXPECT_EQ(count("01"), 2);
    EXPECT_FALSE(machine->didMoveDone("01"));  // no frontal face yet
    ASSERT_TRUE(show(faceTurnedBy(0)));
    EXPECT_TRUE(machine->didMoveDone("01"));
}

TEST_F(LivenessStateMachine, ASmileIsAMouthRisingAboveThePersonsOwnNeutralMouth) {
    struct Case {
        std::vector<double> scores;  // one frame each, frontal
        bool smiled;
        const char* what;
    };
    const Case cases[] = {
        {{0.2, 0.2, 0.2, 0.2, 0.2, 0.2, 0.2, 0.2},
         false,
         "a smile held from the first frame, as on a photograph"},
        {{0.20, 0.23, 0.21, 0.23, 0.20, 0.23, 0.23}, false, "a photograph whose score wanders by 0.03"},
        {{0, 0, 0, 0.07, 0.14, 0.2, 0.2}, true, "neutral, then a smile"},
        {{0.2, 0.2, 0.2, 0, 0, 0, 0.07, 0.14, 0.2, 0.2},
         true,
         "smiling as the move is shown, relaxed, then smiling again"},
        {{0, 0, 0, 0.06, 0.11, 0.11, 0.11},
         false,
         "a mouth opened to speak: as high a rise, judged not smiling"},
        {{0.2, 0.2, 0.05, 0.2, 0.2, 0.2}, false, "one frame misread is no neutral mouth"},
        {{0, 0, 0, 0.2, 0, 0, 0}, false, "one frame misread is no smile"},
        {{0, 0, 0, 0, 0.2, 0.2, 0.2, 0.2}, false, "a neutral photograph, then a smiling one"},
    };
    for (const Case& c : cases) {
        machine->flush();
        for (double score : c.scores) ASSERT_TRUE(show(withMouth(faceTurnedBy(0), score))) << c.what;
        EXPECT_EQ(machine->didMoveDone("03"), c.smiled) << c.what;
        EXPECT_EQ(count("03") > 0, c.smiled) << c.what;
    }
}

TEST_F(LivenessStateMachine, ASmileCountsOnAFrontalFaceAgainstAnUprightNeutralMouth) {
    for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(show(withMouth(faceTurnedBy(0), 0)));
    EXPECT_EQ(machine->neutralMouth(), 0.0);
    for (double score : {0.07, 0.14, 0.2, 0.2})  // not below 10: no smile counted
        ASSERT_TRUE(show(withMouth(faceTurnedExactlyBy(10), score)));
    EXPECT_EQ(count("03"), 0);
    ASSERT_TRUE(show(smiling(faceTurnedBy(-9))));
    EXPECT_EQ(count("03"), 1);
    EXPECT_TRUE(machine->didMoveDone("03"));

    // A reset forgets the neutral mouth; frames leaning more than 8 degrees measure none.
    machine->flush();
    EXPECT_FALSE(machine->neutralMouth());
    FaceFeature leaning = withMouth(faceTurnedBy(0), 0);
    leaning.faceAngle = 15;
    for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(show(leaning));
    EXPECT_FALSE(machine->neutralMouth());
    for (int frame = 0; frame < 4; ++frame) ASSERT_TRUE(show(smiling(faceTurnedBy(0))));
    EXPECT_EQ(count("03"), 0);
}

TEST_F(LivenessStateMachine, EyesAndMouthCountOnlyOnAFaceNotLeaningFast) {
    // Frames leaning from -8 degrees onwards by `step` a frame, as a hand tilts a photograph
    // before the camera (whose eyes and mouth the model then reads differently at every angle)
    // or as a person's head moves a little.
    const auto showLeaning = [this](double step, std::vector<FaceFeature> faces) {
        for (std::size_t frame = 0; frame < faces.size(); ++frame) {
            faces[frame].faceAngle = static_cast<float>(-8 + step * frame);
            ASSERT_TRUE(show(faces[frame]));
        }
    };
    const FaceFeature open = faceTurnedBy(0), closed = withEyesClosed(open);
    const FaceFeature neutral = withMouth(open, 0), widening = withMouth(open, 0.1), smile = smiling(open);
    for (double step : {2.0, 1.0}) {
        const bool counted = step < 2;
        SCOPED_TRACE(step);
        machine->flush();
        showLeaning(step, {open, open, open, closed, open, closed, open, closed, open});
        EXPECT_EQ(count("01"), counted ? 3 : 0);
        EXPECT_EQ(machine->didMoveDone("01"), counted);

        machine->flush();
        showLeaning(step, {neutral, neutral, neutral, neutral, neutral, widening, smile, smile, smile});
        EXPECT_EQ(machine->didMoveDone("03"), counted);
    }
}

TEST_F(LivenessStateMachine, NoMoveIsDoneBeforeAFrontalFace) {
    for (int turn = 0; turn < 2; ++turn)
        for (double rotation : {2, 20, 40, 80, 40, 5, -12, -20, -12, -5})
            for (int frame = 0; frame < 3; ++frame)
                ASSERT_TRUE(show(withoutFaceAngle(faceTurnedBy(rotation))));
    EXPECT_EQ(count("02"), 4);
    for (const char* move : {"02", "04", "05"}) EXPECT_FALSE(machine->didMoveDone(move)) << move;
    ASSERT_TRUE(show(faceTurnedBy(0)));
    for (const char* move : {"02", "04", "05"}) EXPECT_TRUE(machine->didMoveDone(move)) << move;
    EXPECT_FALSE(machine->didMoveDone("06"));
    EXPECT_FALSE(machine->didMoveDone(""));
}

TEST_F(LivenessStateMachine, FlushResetsTheMoveButKeepsTheCropAndThresholds) {
    showTurns({80, 40, 5, -12, -20, -12, 0});
    ASSERT_TRUE(show(withEyesClosed(faceTurnedBy(0))));
    showTurns({10, 40, 80, 40, 10, -12, -20});
    const Image crop = machine->bestFaceImageCropped();
    ASSERT_FALSE(crop.empty());
    const auto thresholds = machine->moveTh();

    machine->flush();
    for (const char* move : {"01", "02", "03", "04", "05"}) EXPECT_EQ(count(move), 0) << move;
    EXPECT_EQ(machine->moveCounter().size(), 5u);
    EXPECT_EQ(machine->rotationRightDetected(), 0);
    EXPECT_EQ(machine->rotationLeftDetected(), 0);
    EXPECT_EQ(machine->blinkCounter(), 0);
    EXPECT_EQ(machine->processStep(), 0);
    EXPECT_EQ(machine->bestAngle(), 10.0);
    EXPECT_TRUE(machine->bestFaceImage().empty());
    EXPECT_EQ(machine->bestFaceImageCropped().data(), crop.data());
    EXPECT_EQ(machine->moveTh(), thresholds);
    EXPECT_EQ(thresholds.at("01"), 1);
}

// Photographs of one person shown to the camera in turn, a frontal one for 1.2 s and one at the
// peak of a move for 0.6 s, twice, at 25 frames a second (the fixture's wander stands for the
// camera's noise, which reads a still picture a little differently every frame), and the same
// moves made by a living face. Each still is chosen near enough to the frontal one that the face
// does not jump: what tells them apart is how the move is reached.
TEST_F(LivenessStateMachine, PhotographsShownInTurnPassNoMoveAndMovesMadeGraduallyDo) {
    const auto shownInTurn = [](const FaceFeature& frontal, const FaceFeature& peak) {
        return held(frontal, 30) + held(peak, 15) + held(frontal, 30) + held(peak, 15) + held(frontal, 10);
    };
    const auto turning = [](std::initializer_list<double> rotations) {
        std::vector<FaceFeature> faces;
        for (double rotation : rotations) faces = faces + held(faceTurnedBy(rotation), 2);
        return faces;
    };
    const auto mouthRising = [](std::initializer_list<double> scores) {
        std::vector<FaceFeature> faces;
        for (double score : scores) faces = faces + held(withMouth(faceTurnedBy(0), score), 2);
        return faces;
    };
    const FaceFeature open = faceTurnedBy(0), closed = withEyesClosed(faceTurnedBy(0));
    struct Case {
        const char* move;
        std::vector<FaceFeature> photographs, living;
    };
    const Case cases[] = {
        {"05", shownInTurn(faceTurnedBy(2), faceTurnedBy(25)),
         held(faceTurnedBy(2), 10) + turning({6, 12, 18, 25, 25, 18, 12, 6, 2, 2})},
        {"04", shownInTurn(faceTurnedBy(-2), faceTurnedBy(-20)),
         held(faceTurnedBy(-2), 10) + turning({-6, -11, -16, -20, -20, -16, -11, -6, -2, -2})},
        {"03", shownInTurn(withMouth(faceTurnedBy(0), 0), withMouth(faceTurnedBy(0), 0.2)),
         mouthRising({0, 0, 0, 0.05, 0.1, 0.15, 0.2, 0.2})},
        {"01", shownInTurn(open, closed),
         held(open, 10) + held(closed, 3) + held(open, 10) + held(closed, 3) + held(open, 3)},
    };
    for (const Case& c : cases) {
        machine->flush();
        EXPECT_FALSE(play(c.photographs).count(c.move)) << c.move << " passed by photographs";
        machine->flush();
        EXPECT_TRUE(play(c.living).count(c.move)) << c.move << " not passed by a living face";
    }
}

TEST_F(LivenessStateMachine, AFaceReadExactlyAsInTheFramesBeforeCountsTowardNoMove) {
    // Two pictures fed to the camera in turn, frame after frame, without a camera's noise: each
    // frame reads exactly as one before it. The same faces with a living face's wander blink.
    const FaceFeature open = faceTurnedBy(0), closed = withEyesClosed(faceTurnedBy(0));
    for (int every : {1, 2, 4}) {
        std::vector<FaceFeature> flipped = held(open, 4);
        for (int blink = 0; blink < 3; ++blink) flipped = flipped + held(closed, every) + held(open, every);
        machine->flush();
        EXPECT_FALSE(play(flipped, true).count("01")) << "flipped every " << every << " frames";
        EXPECT_EQ(count("01"), 0);
        machine->flush();
        EXPECT_TRUE(play(flipped).count("01")) << "a living face blinking every " << every << " frames";
    }
    // A frame repeated now and then, as some cameras do, stops nothing.
    machine->flush();
    std::vector<FaceFeature> turn = held(faceTurnedBy(2), 3);
    for (double rotation : {8, 14, 20, 25, 20, 14, 8, 2, 2}) turn = turn + held(faceTurnedBy(rotation), 2);
    for (std::size_t frame = 0; frame < turn.size(); ++frame)
        ASSERT_TRUE(feed({turn[frame]}, frame_, 1, frame % 4 == 1));
    EXPECT_EQ(count("05"), 1);
}

TEST_F(LivenessStateMachine, AFaceThatJumpsStartsTheMoveOverAsALostFaceDoes) {
    // A turn out, then a frame whose face lies 1.5 eye distances aside: further than a head moves
    // in one camera frame, not in three. Once the move starts over, the turn back is half a turn.
    for (const int cameraFrames : {1, 3}) {
        machine->flush();
        SCOPED_TRACE(cameraFrames);
        showTurns({2, 10, 18, 25});
        ASSERT_EQ(machine->rotationRightDetected(), 1);
        ASSERT_EQ(machine->processStep(), 1);
        ASSERT_TRUE(feed({movedBy(faceTurnedBy(25), 1.5)}, frame_, cameraFrames));
        const bool sameFace = cameraFrames == 3;
        EXPECT_EQ(machine->processStep(), sameFace ? 1 : 0);  // the frontal face recorded, or forgotten
        for (double rotation : {25, 18, 10, 2})
            for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(show(movedBy(faceTurnedBy(rotation), 1.5)));
        EXPECT_EQ(count("05"), sameFace ? 1 : 0);
    }
}

TEST_F(LivenessStateMachine, ABlinkKeepsTheEyesClosedForTwelveCameraFramesAtMost) {
    struct Case {
        int closedFrames, cameraFrames;  // judged closed frames, each that many camera frames apart
        bool blink;
    };
    const Case cases[] = {{3, 1, true}, {12, 1, true}, {13, 1, false}, {15, 1, false},
                          {6, 2, true}, {7, 2, false}, {4, 3, true},   {5, 3, false}};
    const FaceFeature open = faceTurnedBy(0), closed = withEyesClosed(faceTurnedBy(0));
    for (const Case& c : cases) {
        machine->flush();
        for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(show(open));
        for (int frame = 0; frame < c.closedFrames; ++frame)
            ASSERT_TRUE(feed({closed}, frame_, c.cameraFrames));
        ASSERT_TRUE(feed({open}, frame_, c.cameraFrames));
        EXPECT_EQ(count("01"), c.blink ? 1 : 0) << c.closedFrames << " frames " << c.cameraFrames << " apart";
    }
}

// Eyes measured against their open level, frame by frame (judged closed below 0.8 of it), each
// series between open eyes: a blink is down (closed, or below half way back up from its lowest)
// for twelve camera frames at most.
TEST_F(LivenessStateMachine, ABlinkIsMeasuredAtHalfItsDepth) {
    struct Case {
        const char* what;
        std::vector<double> openness;
        int blinks;
    };
    const Case cases[] = {
        {"a blink", {0.7, 0.55, 0.6, 0.75, 0.85, 0.95}, 1},
        {"lids coming back up slowly",
         {0.85, 0.7, 0.6, 0.55, 0.55, 0.62, 0.66, 0.73, 0.78, 0.85, 0.88, 0.9},
         1},
        {"two blinks, the eyes half open between",
         {0.75, 0.45, 0.42, 0.6, 0.82, 0.86, 0.84, 0.7, 0.47, 0.45, 0.5, 0.6, 0.7, 0.78, 0.82, 0.85, 0.9},
         2},
        {"a still of half-shut eyes for 15 frames, read either side of the threshold",
         {0.82, 0.80, 0.84, 0.77, 0.78, 0.80, 0.79, 0.81, 0.78, 0.79, 0.80, 0.78, 0.85, 0.80, 0.77},
         0},
        {"the same for 10 frames", {0.82, 0.80, 0.84, 0.77, 0.78, 0.80, 0.79, 0.81, 0.78, 0.79}, 1},
        {"eyes closed for 15 frames", std::vector<double>(15, 0.5), 0},
    };
    for (const Case& c : cases) {
        machine->flush();
        std::vector<FaceFeature> faces = held(withEyesAt(faceTurnedBy(0), 1), 5);
        for (double openness : c.openness) faces.push_back(withEyesAt(faceTurnedBy(0), openness));
        faces = faces + held(withEyesAt(faceTurnedBy(0), 1), 3);
        play(faces);
        EXPECT_EQ(count("01"), c.blinks) << c.what;
    }
}
