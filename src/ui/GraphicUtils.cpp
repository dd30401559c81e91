/*
 * Implements the stateless helpers for images, marks and face scores. The image helpers copy or
 * crop. The mark helpers create and show a MarkView on the given widget with a fixed corner radius
 * and opacity. faceRate adds up points from the detector's flags, and drawFaceLandmarks places a
 * dot through addCercle for each reported landmark.
 */
#include "ui/GraphicUtils.h"

#include <cmath>
#include <vector>

#include "ui/MarkView.h"

namespace orvid {
namespace {

constexpr double kRectangleCornerRadius = 10;
constexpr double kRectangleAlpha = 0.3;
constexpr double kCercleCornerRadius = 3;
constexpr double kCercleAlpha = 0.8;
constexpr double kLandmarkDotSize = 8;
constexpr float kUprightRollDegrees = 5;

// Fails on any NaN or infinite coordinate.
bool isFinite(const Rect& rect) {
    return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
           std::isfinite(rect.height);
}

// The position is offset by half a dot before scaling, but the 8-pixel size is not scaled: x 100
// at xscale 2 gives a dot at 192.
void addLandmarkDot(const FacePoint& position, QWidget* view, double xscale, double yscale,
                    const UIColor& color) {
    const double half = kLandmarkDotSize / 2;
    const Rect dot{(position.x - half) * xscale, (position.y - half) * yscale, kLandmarkDotSize,
                   kLandmarkDotSize};
    GraphicUtils::shared().addCercle(dot, view, color);
}

}  // namespace

GraphicUtils& GraphicUtils::shared() {
    static GraphicUtils instance;
    return instance;
}

Image GraphicUtils::convert(const Image& cmage) const {
    if (cmage.empty()) return {};
    // The bytes are copied into a new vector, so the result owns its own pixels.
    std::vector<std::uint8_t> pixels(cmage.data(), cmage.data() + cmage.byteCount());
    return Image(cmage.width(), cmage.height(), cmage.channels(), std::move(pixels));
}

Image GraphicUtils::cropImage(const Image& docImage, const Rect& cropRect) const {
    if (!isFinite(cropRect)) return {};
    return docImage.crop(cropRect);
}

MarkView* GraphicUtils::addRectangle(const Rect& rect, QWidget* toView, const UIColor& withColor) const {
    // A null view gives a null result and creates no mark.
    if (!toView) return nullptr;
    auto* mark = new MarkView(rect, withColor, kRectangleCornerRadius, kRectangleAlpha, toView);
    mark->show();
    return mark;
}

MarkView* GraphicUtils::addCercle(const Rect& cercle, QWidget* toView, const UIColor& withColor) const {
    if (!toView) return nullptr;
    auto* mark = new MarkView(cercle, withColor, kCercleCornerRadius, kCercleAlpha, toView);
    mark->show();
    return mark;
}

double GraphicUtils::faceRate(const FaceFeature& face) const {
    // The roll's magnitude: a face tilted far to either side is not upright.
    const bool upright = face.hasFaceAngle && std::fabs(face.faceAngle) < kUprightRollDegrees;
    // Worked example: an upright face with both eyes open, smiling, and all three positions found
    // scores 32 + 5 * 10 = 82.
    double rate = upright ? 32 : 22;
    for (bool good : {!face.leftEyeClosed, !face.rightEyeClosed, !face.hasSmile, face.hasMouthPosition,
                      face.hasLeftEyePosition, face.hasRightEyePosition})
        if (good) rate += 10;
    return rate;
}

void GraphicUtils::drawFaceLandmarks(const FaceFeature& face, QWidget* fView, double xscale, double yscale,
                                     const UIColor& pointColor) const {
    if (face.hasMouthPosition) addLandmarkDot(face.mouthPosition, fView, xscale, yscale, pointColor);
    if (face.hasLeftEyePosition) addLandmarkDot(face.leftEyePosition, fView, xscale, yscale, pointColor);
    if (face.hasRightEyePosition) addLandmarkDot(face.rightEyePosition, fView, xscale, yscale, pointColor);
}

}  // namespace orvid
