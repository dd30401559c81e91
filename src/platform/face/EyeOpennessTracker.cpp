#include "platform/face/EyeOpennessTracker.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/face/FaceJudgement.h"

namespace orvid {

namespace {

// Open frames remembered: about half a second of camera frames.
constexpr std::size_t rememberedFrames = 15;
// Frames of a person remembered before the person's level is trusted.
constexpr std::size_t framesForALevel = 2;
constexpr double dropToClosed = 0.8;
constexpr double highestClosedThreshold = 0.22;
constexpr double lowestClosedThreshold = 0.13;
// Closed is always at least this far below the level (a share of it): eyes already nearly shut,
// as on a photograph of closed eyes, measure about the lowest threshold, and the landmarks' wander
// of up to 8 % would otherwise make them blink.
constexpr double clearDropToClosed = 0.85;
// Shares of the open level: below openAgain the eyes are in a dip; a dip of at least two frames
// below dipBelow that went below shallowBlinkBelow and came back within maxShallowBlinkFrames
// frames is a blink.
constexpr double openAgain = 0.93;
constexpr double dipBelow = 0.9;
constexpr double shallowBlinkBelow = 0.88;
constexpr int maxShallowBlinkFrames = 6;
// The frames of a dip stay out of the level while the dip lasts no longer than a blink can (at 25
// to 30 frames a second): half-shut eyes read just above the closed threshold would otherwise
// bring the level down to them within a few frames, and eyes narrowed for longer get a level of
// their own.
constexpr int longestBlinkFrames = 12;
// A face box overlapping the last one by less than this (intersection over union) is taken for
// another person, or the same one come back after a jump.
constexpr double samePersonOverlap = 0.3;

double overlap(const Rect& a, const Rect& b) {
    const auto common = a.standardized().intersection(b.standardized());
    if (!common) return 0;
    const double shared = common->width * common->height;
    return shared / (std::abs(a.width * a.height) + std::abs(b.width * b.height) - shared);
}

}  // namespace

double EyeOpennessTracker::closedBelow(double openLevel) {
    return std::min(std::clamp(dropToClosed * openLevel, lowestClosedThreshold, highestClosedThreshold),
                    clearDropToClosed * openLevel);
}

// The median: a few frames whose eyelids the model misplaced do not move it.
std::optional<double> EyeOpennessTracker::openLevel() const {
    if (meanRatios_.empty()) return std::nullopt;
    std::vector<double> sorted(meanRatios_.begin(), meanRatios_.end());
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

EyeOpennessTracker::Eyes EyeOpennessTracker::judge(const Rect& faceBox, double leftEyeRatio,
                                                   double rightEyeRatio) {
    if (lastBox_ && overlap(*lastBox_, faceBox) < samePersonOverlap) forget();
    lastBox_ = faceBox;
    const bool leftSeen = !std::isnan(leftEyeRatio), rightSeen = !std::isnan(rightEyeRatio);
    if (!leftSeen && !rightSeen) {
        dip_ = {};
        return {};
    }
    const double mean = leftSeen && rightSeen ? (leftEyeRatio + rightEyeRatio) / 2
                        : leftSeen            ? leftEyeRatio
                                              : rightEyeRatio;
    Eyes eyes;
    if (meanRatios_.size() >= framesForALevel) {
        const double level = *openLevel();
        const bool closed = mean < closedBelow(level);
        eyes = {leftSeen && closed, rightSeen && closed, dipEndsAsShallowBlink(mean / level, closed),
                level > 0 ? std::optional(mean / level) : std::nullopt};
    } else {
        eyes = {eyeLooksClosed(leftEyeRatio), eyeLooksClosed(rightEyeRatio)};
    }
    // Closed frames stay out of the level, so that a long blink does not lower it, and so do the
    // others of a dip as long as a blink; the first frames go in whatever they show, so that a
    // person whose open eyes measure below the fixed threshold still gets a level of their own.
    const bool inBlinkShortDip = dip_.frames > 0 && dip_.frames <= longestBlinkFrames;
    if (meanRatios_.size() < framesForALevel || !(eyes.leftClosed || eyes.rightClosed || inBlinkShortDip)) {
        meanRatios_.push_back(mean);
        if (meanRatios_.size() > rememberedFrames) meanRatios_.pop_front();
    }
    // The first frames are measured against the level they make.
    if (const auto level = openLevel(); !eyes.openness && level && *level > 0) eyes.openness = mean / *level;
    return eyes;
}

// The dip is counted from the last frame at the open level to the first one back: a blink's 100
// to 250 ms of lids going down and up are 3 to 6 frames at 25 to 30 frames a second. On real
// footage, blinks whose dip was cut to 15 % of the level came back in 4 or 5 frames; people
// speaking, squinting or turning their head came back in 8 frames and more.
bool EyeOpennessTracker::dipEndsAsShallowBlink(double shareOfLevel, bool closed) {
    if (closed || shareOfLevel < openAgain) {
        ++dip_.frames;
        dip_.framesBelow += shareOfLevel < dipBelow;
        dip_.lowest = std::min(dip_.lowest, shareOfLevel);
        dip_.closed = dip_.closed || closed;
        return false;
    }
    const Dip ended = std::exchange(dip_, {});
    // Two frames at least: one misread frame is no blink.
    return !ended.closed && ended.framesBelow >= 2 && ended.frames <= maxShallowBlinkFrames &&
           ended.lowest < shallowBlinkBelow;
}

void EyeOpennessTracker::forget() {
    lastBox_.reset();
    meanRatios_.clear();
    dip_ = {};
}

}  // namespace orvid
