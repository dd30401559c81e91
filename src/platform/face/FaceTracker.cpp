#include "platform/face/FaceTracker.h"

#include <algorithm>
#include <cmath>

#include "platform/face/FaceLandmarkFinder.h"

namespace orvid {

namespace {

// The area searched around the followed face, in the face box's sides: the face may move by
// half its width, or grow to the area's whole size, from one frame to the next.
constexpr double areaOverFace = 2;
// The followed face is searched at least this large on the copy, in smallest searched faces:
// it may shrink by a sixth (step back) and still be found.
constexpr double followedFaceOverSmallest = 1.2;
// The detector's scan shrinks its copy by this from one scale to the next (dlib's
// pyramid_down<6>), and reads it in cells of this many pixels.
constexpr double scanStep = 5.0 / 6.0;
constexpr double scanCell = 8;

// The smallest of the whole search's scales at which the face still measures enough.
double scaleFor(double faceSide, double wholeScale) {
    double scale = wholeScale;
    while (faceSide * scale * scanStep >= followedFaceOverSmallest * smallestSearchedFace) scale *= scanStep;
    return scale;
}

// Down to the cell grid of a copy at `scale`, in the picture's whole pixels.
double onCellGrid(double x, double scale) {
    const double cell = scanCell / scale;
    return std::floor(std::floor(x / cell) * cell);
}

}  // namespace

std::optional<FaceTracker::NearSearch> FaceTracker::nextSearch(int width, int height,
                                                               double wholeScale) const {
    if (!followed_ || width != width_ || height != height_) return std::nullopt;
    if (framesSinceWholeSearch_ + 1 >= wholeSearchEvery) return std::nullopt;
    const Rect face = followed_->standardized();
    const double side = std::max(face.width, face.height);
    if (!(side > 0)) return std::nullopt;
    const double scale = scaleFor(side, wholeScale);
    const double areaSide = areaOverFace * side;
    const double left = onCellGrid(std::max(0.0, face.midX() - areaSide / 2), scale);
    const double top = onCellGrid(std::max(0.0, face.midY() - areaSide / 2), scale);
    const auto area =
        Rect{left, top, face.midX() + areaSide / 2 - left, face.midY() + areaSide / 2 - top}.intersection(
            {0, 0, double(width), double(height)});
    if (!area) return std::nullopt;
    return NearSearch{*area, scale, face};
}

double FaceTracker::overlap(const Rect& a, const Rect& b) {
    const auto common = a.standardized().intersection(b.standardized());
    if (!common) return 0;
    const double shared = common->width * common->height;
    return shared / (std::abs(a.width * a.height) + std::abs(b.width * b.height) - shared);
}

void FaceTracker::searched(const std::vector<Rect>& faceBoxes, bool wholePicture, int width, int height) {
    if (faceBoxes.size() != 1) {
        forget();
        return;
    }
    framesSinceWholeSearch_ = wholePicture ? 0 : framesSinceWholeSearch_ + 1;
    followed_ = faceBoxes.front();
    width_ = width;
    height_ = height;
}

void FaceTracker::forget() {
    followed_.reset();
    framesSinceWholeSearch_ = 0;
}

}  // namespace orvid
