#pragma once
#include <deque>
#include <optional>

#include "platform/image/Rect.h"

namespace orvid {

// Judges the eyes of one person filmed frame after frame against that person's own recent
// open-eye level rather than a fixed threshold: eyes measure narrower behind glasses, at low
// resolution or while smiling, and wider on some faces, so a blink is a drop below the person's
// own level. Both eyes are judged together, on their mean ratio (a blink closes both, and the
// mean is steadier than either), against the median of the person's last open frames. The first
// frames of a person, until two are remembered, are judged alone, each eye by itself
// (FaceJudgement.h); the person is taken to have changed, and is judged alone again, when the
// face jumps elsewhere or after forget().
//
// Some eyes (deep-set ones, for one) barely narrow on the landmarks when the lids close:
// their blinks never reach the closed threshold. Such a blink is told apart by its shape: the
// ratio dips clearly below the open level and comes back to it within a blink's length, while a
// squint or a face speaking stays down longer and comes back slowly, a head turning drifts, and
// one misread frame is too short.
class EyeOpennessTracker {
public:
    struct Eyes {
        bool leftClosed = false;
        bool rightClosed = false;
        // The eyes are back at their open level after a dip as quick as a blink but too shallow
        // to be judged closed.
        bool shallowBlinkEnded = false;
        // The eyes' mean ratio as a share of the person's open level (the first frames: of the
        // level they make); none when the level is 0.
        std::optional<double> openness = std::nullopt;
    };

    // Judges one frame's face; a ratio that is not a number stands for an eye not seen (judged
    // open, left out of the mean).
    Eyes judge(const Rect& faceBox, double leftEyeRatio, double rightEyeRatio);
    // The followed person left the frame (no face, or several).
    void forget();

    // The person's open level from the frames judged so far, if there are any.
    std::optional<double> openLevel() const;

    // How far below its open level an eye must measure to be closed: 80 % of the level, but never
    // above 0.22 (smiling eyes of a wide-eyed face stay open) nor below 0.13, unless that is not
    // clearly below the level (above 85 % of it).
    static double closedBelow(double openLevel);

private:
    // The frames since the eyes last measured at their open level.
    struct Dip {
        int frames = 0;
        int framesBelow = 0;  // of them, clearly below the level
        double lowest = 1;    // share of the open level
        bool closed = false;  // one of them was judged closed: a blink counted as such
    };

    bool dipEndsAsShallowBlink(double shareOfLevel, bool closed);

    std::optional<Rect> lastBox_;
    std::deque<double> meanRatios_;
    Dip dip_;
};

}  // namespace orvid
