#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/face/FaceFeature.h"
#include "platform/face/orvFaceDetector.h"
#include "platform/image/Image.h"
#include "platform/image/Rect.h"
#include "selfie/FaceContinuity.h"

namespace orvid {

// Judges the liveness moves frame by frame. Every accepted selfie frame feeds four detectors
// built on one signed head-turn measure R (see faceRotation): blinks ("01"), turns on either side
// of R ("04", "05", and "02" for both) and smiles ("03"). Each move is a change that a still
// picture cannot make: eyes that close and open again, a head that turns and comes back (over
// several frames; the nose and the face's outline must show the turn with the mouth, since
// speaking moves the mouth alone), a mouth that smiles beyond the person's own neutral mouth seen
// since the last reset. Eyes and mouth are read only while the face does not lean fast in the
// picture's plane: a photograph tilted before the camera is misread anew at every angle.
// Photographs shown in turn pass nothing either: a face that jumps from one frame to the next
// (FaceContinuity) starts the move over, a face that reads as in the frames before (a still
// picture) counts toward no move, a turn or a smile counts only when reached through intermediate
// frames, and a blink only when the eyes come back up within a blink's length. It also keeps the
// most frontal face seen since the last reset, with a crop around it, for the face-matching
// request.
//
// No lock and no queue of its own: every call runs on its caller's thread, and the caller must
// never run two calls at once. The selfie screen calls faceImageDidReady and the reset after a
// rejected frame on its processing queue, didMoveDone on its capture queue, and the other resets
// and the reads of the best images on the main queue; its ready flag (an atomic) and the
// suspension of its queues keep these calls apart and order them.
//
// R relies on IEEE arithmetic (an infinite or not-a-number R must fail the comparisons that
// judge it), so this file must never be built with -ffast-math.
class faceAntispoofingProcess {
public:
    // Receives the detector's faces (exactly one) and true for an accepted frame, an empty list
    // and false otherwise.
    using Completion = std::function<void(const std::vector<FaceFeature>& faces, bool ok)>;

    explicit faceAntispoofingProcess(
        std::unique_ptr<orvFaceDetector> detector = std::make_unique<orvFaceDetector>());
    faceAntispoofingProcess(const faceAntispoofingProcess&) = delete;
    faceAntispoofingProcess& operator=(const faceAntispoofingProcess&) = delete;

    // Judges one frame: a frame with exactly one face of which more than 85 % lies in the guide
    // region feeds the counters. Calls `completion` exactly once, before returning. A rejected
    // frame leaves the machine unchanged (the caller resets it). `cameraFrames`: how many camera
    // frames this frame comes after the one judged before it (more than one when frames were
    // dropped), which a head may move further in and a blink lasts.
    void faceImageDidReady(const Image& selfieImage, const Completion& completion, int cameraFrames = 1);
    // Whether the move has been completed since the last reset, and a frontal face recorded.
    // False for anything but the five move codes.
    bool didMoveDone(const std::string& move) const;
    // Resets the per-move state; keeps bestFaceImageCropped and moveTh.
    void flush();

    // The signed head-turn measure from the y coordinates of the eyes and the mouth: 0 for level
    // eyes, else 100 * ((E.y + |E.y - L.y| / 2) - M.y) / |M.y - E.y| (E right eye, L left eye,
    // M mouth). Infinite, or not a number, when the mouth is level with the right eye. The
    // positions are first turned level by the face's roll (turnedLevel), so that a head or a
    // photograph leaning sideways reads as frontal and only a turn moves the mouth off the middle
    // of the eyes.
    static double faceRotation(const FaceFeature& Face);
    // The face with its eyes and mouth turned about the middle of the eyes by its roll, as if it
    // did not lean; a face without a roll is returned as it is.
    static FaceFeature turnedLevel(const FaceFeature& face);
    // The central band a face must mostly lie in: x from m to width - m with m = 0.2 * the longer
    // side, over the shorter side's length from y = 0 (coordinates of the reflected face
    // rectangle, origin top-left).
    static Rect guideRegion(double width, double height);

    // The frame holding the most frontal face recorded since the last reset (empty after one).
    const Image& bestFaceImage() const { return bestFaceImage_; }
    // The crop around that face; a reset keeps it.
    const Image& bestFaceImageCropped() const { return bestFaceImageCropped_; }
    // How often a more frontal face was recorded since the last reset.
    int processStep() const { return processStep_; }
    // |R| of the face recorded last; the next one must lie strictly below it (10 after a reset).
    double bestAngle() const { return bestAngle_; }
    // 1 while a turn on the positive (resp. negative) side of R is armed.
    int rotationRightDetected() const { return rotationRightDetected_; }
    int rotationLeftDetected() const { return rotationLeftDetected_; }
    // How many frames of the blink under way were judged closed.
    int blinkCounter() const { return blinkCounter_; }
    // The lowest mouth level (the median smile score of three frames in a row) since the last
    // reset: the person's neutral mouth, which a smile must rise beyond. None before three frames.
    std::optional<double> neutralMouth() const { return neutralMouth_; }
    // Completed occurrences per move code, and the count each must exceed.
    const std::map<std::string, int>& moveCounter() const { return moveCounter_; }
    const std::map<std::string, int>& moveTh() const { return moveTh_; }

private:
    void processDetectedFace(const FaceFeature& bigFace, const Image& selfieImage, int cameraFrames);
    // flush() but for the face's continuity: the move starts over on the face in view.
    void restartMove();
    void recordIfMostFrontal(const FaceFeature& bigFace, double rotation, const Image& selfieImage);
    void eyesBlink(const FaceFeature& bigFace, int cameraFrames);
    int framesDown() const;
    void forgetBlink();
    void followTurns(const FaceFeature& bigFace, double rotation);
    bool turnedGraduallySince(std::size_t first, int side) const;
    void followSmile(const FaceFeature& bigFace, double rotation);
    void followRoll(const FaceFeature& bigFace);
    // Whether the face's roll stayed about the same over the last frames.
    bool heldSteady() const;
    std::optional<double> heldTurn() const;
    static bool isWellPlaced(const FaceFeature& face, double width, double height);

    std::unique_ptr<orvFaceDetector> faceDetector_;
    Image bestFaceImage_;
    Image bestFaceImageCropped_;
    int processStep_ = 0;
    double bestAngle_ = 10.0;
    int rotationRightDetected_ = 0;
    int rotationLeftDetected_ = 0;
    int blinkCounter_ = 0;
    // The eyes of the last frames, the newest last, and the lowest openness of the blink under way
    // (none until eyes are judged closed, and again once they are half way back up).
    struct EyeReading {
        double openness;  // a share of the person's open level
        int cameraFrames;
        bool closed;
    };
    std::deque<EyeReading> recentEyes_;
    std::optional<double> blinkLowest_;
    FaceContinuity continuity_;
    bool livingFace_ = true;          // this frame's face is not a still picture
    std::deque<double> recentRolls_;  // of the last frames, up to three
    std::deque<double> recentTurns_;  // R of the last frames, up to three
    // The mouth's offset along the eye line for the median R of three frames in a row, of the last
    // frames, the newest the turnFrames_-th since the reset; the last frame read frontal, and the
    // last frontal frame before each side armed, by the same count.
    std::deque<double> turnPath_;
    std::size_t turnFrames_ = 0;
    std::size_t lastFrontalFrame_ = 0;
    std::size_t rightArmedFrom_ = 0;
    std::size_t leftArmedFrom_ = 0;
    std::deque<double> mouthScores_;  // of the last frames, up to three
    std::deque<double> smilePath_;    // mouth levels since the mouth was last at rest
    std::optional<double> neutralMouth_;
    std::map<std::string, int> moveCounter_{{"05", 0}, {"04", 0}, {"03", 0}, {"02", 0}, {"01", 0}};
    const std::map<std::string, int> moveTh_{{"05", 0}, {"04", 0}, {"03", 0}, {"02", 0}, {"01", 1}};
};

}  // namespace orvid
