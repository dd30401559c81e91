#include "selfie/FaceContinuity.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvid {

namespace {

// Frames over which the reach of a head keeps growing: judged frames further apart than this
// (a screen that had no time for several frames) are held to this reach.
constexpr int kLongestGap = 3;

// A reading within this of an earlier one (in eye distances, and in smile score) repeats it: a
// living face filmed frame after frame never reads exactly the same, while a still picture fed to
// the camera does (only a camera repeating a frame now and then does so too).
constexpr double kRepeatTolerance = 1e-4;
// How many frames back a reading may repeat: a picture flipped with another every frame or two
// repeats the one before the last.
constexpr std::size_t kRecentReadings = 4;
// The frames of which half must have repeated for the face to stay a picture.
constexpr std::size_t kRepeatWindow = 8;

double distance(const FacePoint& a, const FacePoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool hasEyes(const FaceFeature& face) {
    return face.hasLeftEyePosition && face.hasRightEyePosition &&
           distance(face.leftEyePosition, face.rightEyePosition) >= 1;
}

FacePoint middleOfEyes(const FaceFeature& face) {
    return {(face.leftEyePosition.x + face.rightEyePosition.x) / 2,
            (face.leftEyePosition.y + face.rightEyePosition.y) / 2};
}

double eyeDistance(const FaceFeature& face) { return distance(face.leftEyePosition, face.rightEyePosition); }

double eyeLineDegrees(const FaceFeature& face) {
    return std::atan2(face.rightEyePosition.y - face.leftEyePosition.y,
                      face.rightEyePosition.x - face.leftEyePosition.x) *
           180 / std::numbers::pi;
}

// How far the mouth lies along the eye line off the middle of the eyes, in eye distances: what a
// head turning changes, whatever the face's roll.
double mouthAlongEyes(const FaceFeature& face) {
    const FacePoint middle = middleOfEyes(face);
    const double ex = face.rightEyePosition.x - face.leftEyePosition.x;
    const double ey = face.rightEyePosition.y - face.leftEyePosition.y;
    return ((face.mouthPosition.x - middle.x) * ex + (face.mouthPosition.y - middle.y) * ey) /
           (ex * ex + ey * ey);
}

bool allFinite(const std::deque<double>& path) {
    return !path.empty() &&
           std::all_of(path.begin(), path.end(), [](double value) { return std::isfinite(value); });
}

// Whether a value lies in the middle of a path's range, more than kMiddleMargin of the range from
// either end.
class Middle {
public:
    explicit Middle(const std::deque<double>& path) {
        const auto [lowest, highest] = std::minmax_element(path.begin(), path.end());
        const double margin = FaceContinuity::kMiddleMargin * (*highest - *lowest);
        above_ = *lowest + margin;
        below_ = *highest - margin;
    }
    bool operator()(double value) const { return value > above_ && value < below_; }

private:
    double above_, below_;
};

double angleBetween(double a, double b) {
    const double difference = std::fmod(std::fabs(a - b), 360.0);
    return std::min(difference, 360 - difference);
}

}  // namespace

FaceContinuity::Reach FaceContinuity::reachOver(int cameraFrames) {
    const double frames = std::clamp(cameraFrames, 1, kLongestGap);
    return {.shift = 0.5 + 0.5 * frames,
            .turn = 0.1 + 0.03 * frames,
            .scale = 0.1 + 0.05 * frames,
            .roll = 4 + 2 * frames};
}

FaceContinuity::Judgement FaceContinuity::follow(const FaceFeature& face, int cameraFrames) {
    Judgement judgement;
    judgement.jumped = last_ && jumpedFrom(*last_, face, cameraFrames);
    const bool repeated = repeatsRecentReading(face);
    repeated_.push_back(repeated);
    if (repeated_.size() > kRepeatWindow) repeated_.pop_front();
    const auto repeats = static_cast<std::size_t>(std::count(repeated_.begin(), repeated_.end(), true));
    judgement.frozen = repeated || 2 * repeats >= repeated_.size();

    last_ = face;
    recentReadings_.push_back(face);
    if (recentReadings_.size() > kRecentReadings) recentReadings_.pop_front();
    return judgement;
}

void FaceContinuity::forget() {
    last_.reset();
    recentReadings_.clear();
    repeated_.clear();
}

bool FaceContinuity::jumpedFrom(const FaceFeature& before, const FaceFeature& now, int cameraFrames) const {
    if (!hasEyes(before) || !hasEyes(now)) return false;
    const Reach reach = reachOver(cameraFrames);
    const double size = eyeDistance(before);
    if (distance(middleOfEyes(before), middleOfEyes(now)) / size > reach.shift) return true;
    if (std::fabs(std::log(eyeDistance(now) / size)) > reach.scale) return true;
    if (angleBetween(eyeLineDegrees(before), eyeLineDegrees(now)) > reach.roll) return true;
    return before.hasMouthPosition && now.hasMouthPosition &&
           std::fabs(mouthAlongEyes(now) - mouthAlongEyes(before)) > reach.turn;
}

bool FaceContinuity::repeatsRecentReading(const FaceFeature& face) const {
    if (!hasEyes(face)) return false;
    const double tolerance = kRepeatTolerance * eyeDistance(face);
    return std::any_of(recentReadings_.begin(), recentReadings_.end(), [&](const FaceFeature& earlier) {
        return distance(earlier.leftEyePosition, face.leftEyePosition) <= tolerance &&
               distance(earlier.rightEyePosition, face.rightEyePosition) <= tolerance &&
               distance(earlier.mouthPosition, face.mouthPosition) <= tolerance &&
               std::fabs(earlier.smileScore - face.smileScore) <= kRepeatTolerance;
    });
}

bool FaceContinuity::turnedGradually(const std::deque<double>& path, int side) {
    if (!allFinite(path)) return false;
    const auto peak =
        side < 0 ? std::min_element(path.begin(), path.end()) : std::max_element(path.begin(), path.end());
    const Middle middle(path);
    return std::any_of(path.begin(), peak, middle) && std::any_of(peak, path.end(), middle);
}

bool FaceContinuity::roseGradually(const std::deque<double>& path) {
    return allFinite(path) && std::any_of(path.begin(), path.end(), Middle(path));
}

}  // namespace orvid
