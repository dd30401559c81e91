#pragma once
#include <deque>
#include <optional>
#include <vector>

#include "platform/face/FaceFeature.h"

namespace orvid {

// Whether the face of a selfie stream stays one living face from frame to frame. A head moves,
// grows, leans and turns between two frames no further than a head can in that time, and its
// reading never comes back exactly as it was: a photograph swapped for another jumps, and a still
// picture fed to the camera reads the same frame after frame. Judged on what the detector reports
// (eyes, mouth, smile score), with margins well above what real faces did on hand-held and webcam
// footage, so that a noisier landmark reading does not make a living face jump.
//
// That each move reaches its peak through intermediate frames is judged by the move rules
// (turnedGradually, roseGradually). No lock: one caller at a time, as the liveness state machine.
class FaceContinuity {
public:
    struct Judgement {
        // The face moved, grew, leaned or turned further since the frame before than a head can
        // in that time: another picture, not the same face.
        bool jumped = false;
        // The face reads as in recent frames: this frame repeats one of the last few, or half of
        // the last frames did. A still picture, not a face.
        bool frozen = false;
    };

    // Judges the face of an accepted frame that comes `cameraFrames` camera frames after the frame
    // judged before it (more than one when the screen had no time for the frames between).
    Judgement follow(const FaceFeature& face, int cameraFrames);
    // The face was lost: the next face is a first one, and nothing it reads repeats.
    void forget();

    // Whether a turn went out from the first value of `path` (the turn's measure frame by frame,
    // growing towards `side`, +1 or -1) to its peak and came back through intermediate values: a
    // frame on the way out and a frame on the way back lie in the middle of the path's range, more
    // than kMiddleMargin of it from either end. A head turning passes there; a photograph of a
    // turned head shown in turn with a frontal one never does, and the landmarks' wander on a
    // still picture stays far from the middle of the move. False with a value that is not finite.
    static bool turnedGradually(const std::deque<double>& path, int side);
    // Whether a measure rose from the first value of `path` to the last through an intermediate
    // value, as a mouth widening into a smile does and a photograph of a smile shown after a
    // neutral one does not.
    static bool roseGradually(const std::deque<double>& path);
    static constexpr double kMiddleMargin = 0.2;

    // What a head does at most between two judged frames `cameraFrames` apart, in eye distances
    // (shift, turn), as the logarithm of the eye distance's ratio (scale) and in degrees (roll).
    // Real faces measured at most 0.6, 0.068, 0.064 and 2.9 one camera frame apart (a hand-held
    // phone shaking, a head turning fast), and 1.1, 0.11, 0.11 and 4.2 three frames apart.
    struct Reach {
        double shift, turn, scale, roll;
    };
    static Reach reachOver(int cameraFrames);

private:
    bool jumpedFrom(const FaceFeature& before, const FaceFeature& now, int cameraFrames) const;
    bool repeatsRecentReading(const FaceFeature& face) const;

    std::optional<FaceFeature> last_;
    std::deque<FaceFeature> recentReadings_;  // of the last frames, the newest last
    std::deque<bool> repeated_;               // whether each of the last frames repeated a reading
};

}  // namespace orvid
