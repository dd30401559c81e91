#include "selfie/faceAntispoofingProcess.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>

#ifdef __FAST_MATH__
#error "the liveness arithmetic relies on IEEE infinities and NaN: build without -ffast-math"
#endif
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<float>::is_iec559);

namespace orvid {

namespace {

constexpr float kMinimumShareInGuide = 0.85f;
constexpr double kInitialBestAngle = 10.0;
constexpr double kFrontalLimit = 10.0;    // a smile counts below it
constexpr double kBlinkLimit = 15.0;      // closed eyes count below it
constexpr double kTurnFinishLimit = 8.0;  // both sides finish below it
// A turn finishes on the median of this many frames in a row: one frame whose landmarks the model
// misplaced (a photograph of a turned head, read anew as it leans) is no head coming back.
constexpr std::size_t kTurnFrames = 3;

// R for a mouth `offset` eye distances off the middle of the eyes, towards the right eye
// (positive) or the left one (negative), on a face turned level. R divides by the mouth's
// distance to the right eye, so the same offset reads larger on the positive side.
constexpr double turnMeasureFor(double offset) { return 100 * offset / (0.5 - offset); }

// A turn arms once the mouth lies this far off the middle of the eyes. Real head turns of 15 to
// 30 degrees move it 0.075 to 0.19 eye distances each way, a frontal face or a photograph turned in
// its own plane rests within about 0.05.
constexpr double kArmingOffset = 0.07;
constexpr double kPositiveArmLimit = turnMeasureFor(kArmingOffset);    // about 16.3
constexpr double kNegativeArmLimit = -turnMeasureFor(-kArmingOffset);  // about 12.3
// The mouth moves off the middle of the eyes as the jaw drops to speak, up to 0.07 on a man facing
// the camera: a turn arms only when the head shows it too, on the same side, where speaking moves
// nothing. The nose tip off the middle of the eyes (eye distances): real turns reached 0.075 and
// more as the mouth reached its limit, faces speaking 0.046 at most. The nose tip off the middle of
// the face's outline (outline widths): real turns reached 0.036 and more there.
constexpr double kArmingNose = 0.065;
constexpr double kArmingOutline = 0.02;

// A mouth level is the median smile score of this many frames in a row: one frame whose lips the
// model misplaced moves neither the neutral mouth nor a smile.
constexpr std::size_t kMouthFrames = 3;
// How far a smile rises above the neutral mouth, in smile score: real smiles rose by 0.055 and
// more, a photograph's score wanders by up to 0.04 while it leans within the limit below.
constexpr double kSmileRise = 0.04;
// A face leaning further (roll, degrees) is left out of the mouth levels: the landmark model reads
// a leaning mouth less surely, and a photograph leaning 10 to 30 degrees wandered by up to 0.08.
constexpr double kMouthLevelRoll = 8.0;
// Closed eyes and mouth levels count only while the face's roll moved by at most this (degrees)
// over the last kSteadyFrames frames. A photograph tilted before the camera is read anew at every
// angle, and its eyes and mouth seem to move (2 degrees a frame flipped the eyes and the smile
// score of blurred stills); people blinking and smiling on video moved by 1.6 at most.
constexpr double kSteadyRollSpan = 3.0;
constexpr std::size_t kSteadyFrames = 3;

// A blink longer than this, in camera frames, is no blink: real blinks kept the eyes down (closed,
// or below half way back up to their open level) for 5 to 10 frames, a photograph of closed or
// half-shut eyes shown in turn with an open-eyed one for half a second and more.
constexpr int kLongestBlink = 12;
// The frames whose eyes are kept: enough to tell a blink longer than that.
constexpr std::size_t kEyeFrames = kLongestBlink + 2;
// The frames kept for judging how a move was reached: a few seconds.
constexpr std::size_t kPathFrames = 150;
// A mouth level within this of the neutral mouth is at rest: a smile's rise is judged from the
// last such frame.
constexpr double kRestingMouth = kSmileRise / 4;

// The mouth's offset along the eye line for a turn measure R, in eye distances (the inverse of
// turnMeasureFor); not finite for an infinite or undefined R.
double turnOffsetFor(double rotation) { return 0.5 * rotation / (100 + rotation); }

// The eyes' openness (a share of their open level) half way back up from `lowest` to open.
double halfWayUp(double lowest) { return (lowest + 1) / 2; }

// Keeps the last `count` values, the newest last.
void keepLast(std::deque<double>& values, double value, std::size_t count) {
    values.push_back(value);
    if (values.size() > count) values.pop_front();
}

double median(std::deque<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double area(const Rect& rect) { return rect.width * rect.height; }

// Whether the nose and the face's outline show the head turned towards `side` (+1 towards the right
// eye, -1 towards the left one). A detector that reads no nose and outline leaves the mouth alone
// to judge.
bool headShowsTurn(const FaceFeature& face, int side) {
    if (!face.hasHeadTurn) return true;
    return side * face.noseTurn > kArmingNose && side * face.outlineTurn > kArmingOutline;
}

// The crop kept with the most frontal face: 0.5 w of margin on the left, 0.45 w on the right,
// 0.12 h above and below the face's box (top-left origin).
Rect cropAroundFace(const Rect& bounds, double frameHeight) {
    const Rect box{bounds.minX(), frameHeight - bounds.maxY(), bounds.maxX() - bounds.minX(),
                   bounds.maxY() - bounds.minY()};
    return {box.x - 0.5 * box.width, box.y - 0.12 * box.height, 1.95 * box.width, 1.24 * box.height};
}

}  // namespace

faceAntispoofingProcess::faceAntispoofingProcess(std::unique_ptr<orvFaceDetector> detector)
    : faceDetector_(detector ? std::move(detector) : std::make_unique<orvFaceDetector>()) {}

double faceAntispoofingProcess::faceRotation(const FaceFeature& Face) {
    const FaceFeature level = turnedLevel(Face);
    const double left = level.leftEyePosition.y;
    const double right = level.rightEyePosition.y;
    const double mouth = level.mouthPosition.y;
    if (left == right) return 0;
    return 100 * ((right + std::fabs(right - left) / 2) - mouth) / std::fabs(mouth - right);
}

FaceFeature faceAntispoofingProcess::turnedLevel(const FaceFeature& face) {
    if (!face.hasFaceAngle || face.faceAngle == 0 || !std::isfinite(face.faceAngle)) return face;
    // The roll is measured in the upright scene, whose rightward axis is the buffer's downward
    // one: a level eye line runs along the buffer's y axis. Each point is turned about the middle
    // of the eyes onto the axes of the eye line (e, from the right eye to the left) and of its
    // normal (n).
    const double angle = face.faceAngle * std::numbers::pi / 180;
    const double ex = -std::sin(angle), ey = std::cos(angle);
    const double nx = std::cos(angle), ny = std::sin(angle);
    const FacePoint centre{(face.leftEyePosition.x + face.rightEyePosition.x) / 2,
                           (face.leftEyePosition.y + face.rightEyePosition.y) / 2};
    const auto level = [&](const FacePoint& p) {
        const double dx = p.x - centre.x, dy = p.y - centre.y;
        return FacePoint{centre.x + dx * nx + dy * ny, centre.y + dx * ex + dy * ey};
    };
    FaceFeature turned = face;
    turned.leftEyePosition = level(face.leftEyePosition);
    turned.rightEyePosition = level(face.rightEyePosition);
    turned.mouthPosition = level(face.mouthPosition);
    turned.faceAngle = 0;
    return turned;
}

Rect faceAntispoofingProcess::guideRegion(double width, double height) {
    const double margin = 0.2 * std::max(width, height);
    return {margin, 0, width - 2 * margin, std::min(width, height)};
}

bool faceAntispoofingProcess::isWellPlaced(const FaceFeature& face, double width, double height) {
    // The detector's bottom-left bounds reflected through both axes of the frame.
    const Rect& b = face.bounds;
    const Rect faceRect{width - b.maxX(), height - b.maxY(), b.maxX() - b.minX(), b.maxY() - b.minY()};
    const auto inside = guideRegion(width, height).intersection(faceRect);
    if (!inside) return false;
    // Single precision on purpose: a share of exactly 0.85 is rejected. A face of zero area gives
    // NaN, which is rejected too.
    const auto share = static_cast<float>(area(*inside) / area(faceRect));
    return share > kMinimumShareInGuide;
}

void faceAntispoofingProcess::faceImageDidReady(const Image& selfieImage, const Completion& completion,
                                                int cameraFrames) {
    bool answered = false;
    faceDetector_->recognize(selfieImage, [&](const std::vector<FaceFeature>& faces) {
        if (answered) return;
        answered = true;
        const double width = selfieImage.width();
        const double height = selfieImage.height();
        if (faces.size() == 1 && isWellPlaced(faces.front(), width, height)) {
            processDetectedFace(faces.front(), selfieImage, cameraFrames);
            completion(faces, true);
            return;
        }
        completion({}, false);
    });
    // A detector that never answered still leaves the caller with an answer.
    if (!answered) completion({}, false);
}

void faceAntispoofingProcess::processDetectedFace(const FaceFeature& bigFace, const Image& selfieImage,
                                                  int cameraFrames) {
    const FaceContinuity::Judgement seen = continuity_.follow(bigFace, cameraFrames);
    // Another picture swapped in starts the move over, as a face lost does.
    if (seen.jumped) restartMove();
    livingFace_ = !seen.frozen;
    const double rotation = faceRotation(bigFace);
    followRoll(bigFace);
    recordIfMostFrontal(bigFace, rotation, selfieImage);
    eyesBlink(bigFace, cameraFrames);
    followTurns(bigFace, rotation);
    followSmile(bigFace, rotation);
}

void faceAntispoofingProcess::recordIfMostFrontal(const FaceFeature& bigFace, double rotation,
                                                  const Image& selfieImage) {
    const bool fullFace =
        bigFace.hasLeftEyePosition && bigFace.hasRightEyePosition && bigFace.hasMouthPosition;
    const bool eyesOpen = !bigFace.leftEyeClosed && !bigFace.rightEyeClosed;
    if (!bigFace.hasFaceAngle || !(std::fabs(rotation) < bestAngle_) || !fullFace || !eyesOpen) return;
    bestFaceImage_ = selfieImage;
    bestFaceImageCropped_ = selfieImage.crop(cropAroundFace(bigFace.bounds, selfieImage.height()));
    bestAngle_ = std::fabs(rotation);
    ++processStep_;
}

// A face without a roll starts the history again.
void faceAntispoofingProcess::followRoll(const FaceFeature& bigFace) {
    if (!bigFace.hasFaceAngle || !std::isfinite(bigFace.faceAngle)) {
        recentRolls_.clear();
        return;
    }
    keepLast(recentRolls_, bigFace.faceAngle, kSteadyFrames);
}

bool faceAntispoofingProcess::heldSteady() const {
    if (recentRolls_.empty()) return false;
    const auto [lowest, highest] = std::minmax_element(recentRolls_.begin(), recentRolls_.end());
    return *highest - *lowest <= kSteadyRollSpan;
}

void faceAntispoofingProcess::eyesBlink(const FaceFeature& bigFace, int cameraFrames) {
    const bool closed = bigFace.leftEyeClosed && bigFace.rightEyeClosed;
    // Eyes read closed on a face leaning fast are no blink: the run is dropped.
    if (closed && !heldSteady()) {
        forgetBlink();
        return;
    }
    const bool frontal = std::fabs(faceRotation(bigFace)) < kBlinkLimit;
    // A detector that does not measure the eyes against their open level gives closed eyes for
    // fully shut and the others for fully open.
    const double openness = bigFace.hasEyeOpenness ? bigFace.eyeOpenness : closed ? 0.0 : 1.0;
    recentEyes_.push_back({openness, std::max(cameraFrames, 1), closed});
    if (recentEyes_.size() > kEyeFrames) recentEyes_.pop_front();
    if (frontal && closed) {
        ++blinkCounter_;
        blinkLowest_ = std::min(blinkLowest_.value_or(openness), openness);
        return;
    }
    // Eyes held half shut (a still of a blink) read about the closed threshold, either side of it
    // from frame to frame: a blink is over only once the eyes are half way back up.
    if (blinkLowest_ && frontal && openness < halfWayUp(*blinkLowest_)) {
        blinkLowest_ = std::min(*blinkLowest_, openness);
        return;
    }
    // Anything else, an infinite or not-a-number R included, ends a blink; it counts when it was
    // short enough. A blink too shallow for closed eyes is reported once the eyes are open again.
    // Neither counts on a still picture.
    const bool blinkEnded = blinkLowest_ && framesDown() <= kLongestBlink;
    const bool shallowBlinkEnded = frontal && heldSteady() && bigFace.shallowBlinkEnded;
    if (livingFace_ && (blinkEnded || shallowBlinkEnded)) ++moveCounter_["01"];
    blinkCounter_ = 0;
    blinkLowest_.reset();
}

// How long the eyes were down before this frame, in camera frames: the frames before it judged
// closed or below half way up from the blink's lowest to the open level, back to the last one
// above. A blink is measured at half its depth: a still of half-shut eyes shown for half a second
// is down for all of it, also on the frames read just above the closed threshold, while a real
// blink goes down and comes back up within a few frames. Counting stops beyond kLongestBlink.
int faceAntispoofingProcess::framesDown() const {
    const double halfWay = halfWayUp(blinkLowest_.value_or(0));
    int frames = 0;
    for (auto eyes = std::next(recentEyes_.rbegin()); eyes != recentEyes_.rend(); ++eyes) {
        if (!eyes->closed && !(eyes->openness < halfWay)) break;
        frames += eyes->cameraFrames;
        if (frames > kLongestBlink) break;
    }
    return frames;
}

void faceAntispoofingProcess::forgetBlink() {
    blinkCounter_ = 0;
    blinkLowest_.reset();
    recentEyes_.clear();
}

// The median of the last kTurnFrames turn measures; none before that many frames, or when one of them
// is not a number.
std::optional<double> faceAntispoofingProcess::heldTurn() const {
    if (recentTurns_.size() < kTurnFrames) return std::nullopt;
    if (std::any_of(recentTurns_.begin(), recentTurns_.end(), [](double r) { return std::isnan(r); }))
        return std::nullopt;
    return median(recentTurns_);
}

// A turn arms on one frame beyond the limit that the nose and the outline agree with (a quick
// turn shows few frames) and finishes once the head is back over several frames. A side finishes
// before it arms, so that the frame arming it never finishes it on the frames before. A finished
// turn counts only when the head went out and came back through intermediate angles, from the
// last frontal frame before it armed: a photograph of a turned head shown in turn with a frontal
// one goes there and back at once.
void faceAntispoofingProcess::followTurns(const FaceFeature& bigFace, double rotation) {
    keepLast(recentTurns_, rotation, kTurnFrames);
    const bool undefined =
        std::any_of(recentTurns_.begin(), recentTurns_.end(), [](double r) { return std::isnan(r); });
    keepLast(turnPath_, undefined ? std::nan("") : turnOffsetFor(median(recentTurns_)), kPathFrames);
    ++turnFrames_;
    if (const std::optional<double> held = heldTurn(); held && std::fabs(*held) < kTurnFinishLimit) {
        if (*held > 0 && rotationRightDetected_ == 1) {
            rotationRightDetected_ = 0;
            if (livingFace_ && turnedGraduallySince(rightArmedFrom_, 1)) {
                ++moveCounter_["05"];
                ++moveCounter_["02"];
            }
        }
        if (*held < 0 && rotationLeftDetected_ == 1) {
            rotationLeftDetected_ = 0;
            if (livingFace_ && turnedGraduallySince(leftArmedFrom_, -1)) {
                ++moveCounter_["04"];
                ++moveCounter_["02"];
            }
        }
    }
    const double size = std::fabs(rotation);
    if (rotation > 0 && size > kPositiveArmLimit && rotationRightDetected_ == 0 &&
        headShowsTurn(bigFace, 1)) {
        rotationRightDetected_ = 1;
        rightArmedFrom_ = lastFrontalFrame_;
    }
    if (rotation < 0 && size > kNegativeArmLimit && rotationLeftDetected_ == 0 &&
        headShowsTurn(bigFace, -1)) {
        rotationLeftDetected_ = 1;
        leftArmedFrom_ = lastFrontalFrame_;
    }
    if (size < kTurnFinishLimit) lastFrontalFrame_ = turnFrames_;
}

// Whether the head went out to `side` and came back gradually, from frame `first` (counted from 1
// since the reset; the oldest kept when older) to this one. Judged on the medians of three frames
// that finish turns: a frame the model misplaced does not count. Real turns passed the middle of
// their way on three frames or more each way, and on one at least with two frames of three dropped.
bool faceAntispoofingProcess::turnedGraduallySince(std::size_t first, int side) const {
    const std::size_t oldestKept = turnFrames_ - turnPath_.size() + 1;
    const std::size_t from = std::max(first, oldestKept) - oldestKept;
    return FaceContinuity::turnedGradually(std::deque<double>(turnPath_.begin() + from, turnPath_.end()),
                                           side);
}

// The neutral mouth is the lowest level since the reset: measured on the first frames, and lowered
// when a person who smiled as the move was shown relaxes. A smile counts on a frontal frame judged
// smiling whose level lies clearly above it: a photograph's level does not move that far, and the
// judgement's own threshold keeps a mouth opened to speak out.
void faceAntispoofingProcess::followSmile(const FaceFeature& bigFace, double rotation) {
    if (!std::isfinite(bigFace.smileScore) || !bigFace.hasFaceAngle ||
        !(std::fabs(bigFace.faceAngle) <= kMouthLevelRoll) || !heldSteady())
        return;
    keepLast(mouthScores_, bigFace.smileScore, kMouthFrames);
    if (mouthScores_.size() < kMouthFrames) return;
    const double level = median(mouthScores_);
    if (!neutralMouth_ || level < *neutralMouth_) neutralMouth_ = level;
    // The smile's rise is followed from the last level at rest, on the levels (medians of three
    // frames): real smiles passed the middle of their rise on one to three of them.
    keepLast(smilePath_, level, kPathFrames);
    if (level <= *neutralMouth_ + kRestingMouth) smilePath_ = {level};
    if (std::fabs(rotation) < kFrontalLimit && bigFace.hasSmile && level >= *neutralMouth_ + kSmileRise &&
        livingFace_ && FaceContinuity::roseGradually(smilePath_))
        ++moveCounter_["03"];
}

bool faceAntispoofingProcess::didMoveDone(const std::string& move) const {
    const auto counter = moveCounter_.find(move);
    const auto threshold = moveTh_.find(move);
    if (counter == moveCounter_.end() || threshold == moveTh_.end()) return false;
    return counter->second > threshold->second && processStep_ > 0;
}

void faceAntispoofingProcess::flush() {
    restartMove();
    continuity_.forget();
}

void faceAntispoofingProcess::restartMove() {
    bestFaceImage_ = Image();
    processStep_ = 0;
    bestAngle_ = kInitialBestAngle;
    rotationRightDetected_ = 0;
    rotationLeftDetected_ = 0;
    forgetBlink();
    recentRolls_.clear();
    recentTurns_.clear();
    turnPath_.clear();
    turnFrames_ = 0;
    lastFrontalFrame_ = rightArmedFrom_ = leftArmedFrom_ = 0;
    mouthScores_.clear();
    smilePath_.clear();
    neutralMouth_.reset();
    livingFace_ = true;
    for (auto& [move, count] : moveCounter_) count = 0;
}

}  // namespace orvid
