/*
 * Cuts a square, level, grey patch around a face out of a picture and maps landmarks read on it
 * back to the picture. The constructor builds a rotation about the eyes' midpoint and shifts it so
 * that the midpoint lands `boxDrop` eye distances above the patch centre. It keeps the inverse in
 * `toPicture_`, greys only the picture part under the patch, and warps that part into `grey_`.
 * `box` and `onPicture` then rely on `eyeDistance_` and `toPicture_` as the constructor left them.
 */
#include "platform/face/LevelFacePatch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <opencv2/imgproc.hpp>

#include "platform/face/FaceMeasures.h"

namespace orvid {

// A single channel is cloned as it is. Otherwise each pixel is the mean of its first three
// channels, so a BGRA alpha is skipped by the 4-byte step; for example (10, 11, 13) sums to 34 and
// gives 11. The sum is at most 765, well within unsigned.
cv::Mat modelGrey(const cv::Mat& part) {
    if (part.channels() == 1) return part.clone();
    cv::Mat grey(part.rows, part.cols, CV_8UC1);
    const int step = part.channels();
    for (int y = 0; y < part.rows; ++y) {
        const std::uint8_t* from = part.ptr<std::uint8_t>(y);
        std::uint8_t* to = grey.ptr<std::uint8_t>(y);
        for (int x = 0; x < part.cols; ++x, from += step) to[x] = (unsigned(from[0]) + from[1] + from[2]) / 3;
    }
    return grey;
}

namespace {

// The part of the picture under a square patch of `side` pixels mapped by `toPicture`, with a
// pixel more on every side for the interpolation, within the picture (empty beyond it).
cv::Rect partUnder(const cv::Matx23d& toPicture, int side, const cv::Size& picture) {
    // Starting from plus and minus infinity lets the first of the four corners set every bound.
    double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
    for (const double u : {0.0, double(side)})
        for (const double v : {0.0, double(side)}) {
            const double x = toPicture(0, 0) * u + toPicture(0, 1) * v + toPicture(0, 2);
            const double y = toPicture(1, 0) * u + toPicture(1, 1) * v + toPicture(1, 2);
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    // The end point is exclusive, so floor − 1 and ceil + 2 leave one pixel of margin each way: x
    // from 10.3 to 50.6 gives columns 9 to 52.
    const cv::Rect around(cv::Point(int(std::floor(minX)) - 1, int(std::floor(minY)) - 1),
                          cv::Point(int(std::ceil(maxX)) + 2, int(std::ceil(maxY)) + 2));
    // Empty when the patch lies wholly outside the picture.
    return around & cv::Rect(cv::Point(0, 0), picture);
}

}  // namespace

LevelFacePatch::LevelFacePatch(const cv::Mat& picture, const FacePoint& leftEye, const FacePoint& rightEye,
                               double sideOverEyes, double boxDrop)
    : eyeDistance_(std::hypot(rightEye.x - leftEye.x, rightEye.y - leftEye.y)) {
    // At least 1 pixel; for example sideOverEyes 2.5 at an eye distance of 40 gives 100.
    const int side = std::max(1, static_cast<int>(std::lround(sideOverEyes * eyeDistance_)));
    const cv::Point2f pivot(float((leftEye.x + rightEye.x) / 2), float((leftEye.y + rightEye.y) / 2));
    // Scale 1, so one patch pixel is one picture pixel, and `box` relies on that.
    cv::Matx23d toPatch = cv::getRotationMatrix2D(pivot, rollDegrees(leftEye, rightEye), 1.0);
    toPatch(0, 2) += side / 2.0 - pivot.x;
    toPatch(1, 2) += side / 2.0 - boxDrop * eyeDistance_ - pivot.y;
    // Inverted before the part's offset is folded in below, so `toPicture_` maps to whole-picture
    // coordinates.
    cv::invertAffineTransform(toPatch, toPicture_);

    const cv::Rect part = partUnder(toPicture_, side, picture.size());
    // With no picture under it, the patch is all black; `toPicture_` is already set, so `box` and
    // `onPicture` still work.
    if (part.empty()) {
        grey_ = cv::Mat::zeros(side, side, CV_8UC1);
        return;
    }
    // Turned from the grey part's own pixels.
    toPatch(0, 2) += toPatch(0, 0) * part.x + toPatch(0, 1) * part.y;
    toPatch(1, 2) += toPatch(1, 0) * part.x + toPatch(1, 1) * part.y;
    // A point q of the part is picture point q + part's corner, so A × corner is added to the
    // translation above. BORDER_CONSTANT fills with 0, so patch pixels beyond the picture are
    // black, and the one-pixel margin feeds the bilinear reads at the edge.
    cv::warpAffine(modelGrey(picture(part)), grey_, toPatch, cv::Size(side, side), cv::INTER_LINEAR,
                   cv::BORDER_CONSTANT);
}

Rect LevelFacePatch::box(double sideOverEyes) const {
    // The box is centred on the patch centre: eye distance 40 and sideOverEyes 2 give side 80, and
    // a 100-pixel patch puts it at (10, 10).
    const double side = sideOverEyes * eyeDistance_, centre = grey_.cols / 2.0;
    return {centre - side / 2, centre - side / 2, side, side};
}

FaceLandmarks LevelFacePatch::onPicture(FaceLandmarks face) const {
    // Only the points are moved; everything else in `face` comes back as it was read, and the
    // caller's copy is untouched.
    for (auto& p : face.points)
        p = {toPicture_(0, 0) * p.x + toPicture_(0, 1) * p.y + toPicture_(0, 2),
             toPicture_(1, 0) * p.x + toPicture_(1, 1) * p.y + toPicture_(1, 2)};
    return face;
}

}  // namespace orvid
