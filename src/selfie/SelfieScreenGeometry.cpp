#include "selfie/SelfieScreenGeometry.h"

#include <opencv2/core.hpp>

#include "platform/ImageCv.h"

namespace orvid::selfiescreen {

Rect gifFrame(double w, double h) { return Rect{0.35 * w, 0.03 * h, 0.3 * w, 0.17 * h}; }

Rect labelFrame(double w, double h, double b) { return Rect{0.1 * w, h - b / 5.2, w - 0.2 * w, 0.1 * h}; }

Rect barFrame(double marginX, double marginY, double h) {
    return Rect{marginX, marginY, 3, h - 1.9 * marginY};
}

double barTravel(double w, double marginX) { return w - 2 * marginX; }

Rect loadingFrame(double w, double h) { return Rect{w / 2 - 32, h / 2 - 22, 64, 44}; }

FacePoint markPosition(const FacePoint& point, double imageWidth, double imageHeight, double viewWidth,
                       double viewHeight) {
    if (imageWidth <= 0 || imageHeight <= 0) return point;
    // Drawn at (x * xscale, y * yscale) on a view viewHeight wide and viewWidth high, which is then
    // turned a quarter clockwise into the viewWidth x viewHeight frame.
    const double xscale = viewHeight / imageWidth;
    const double yscale = viewWidth / imageHeight;
    return FacePoint{viewWidth - point.y * yscale, point.x * xscale};
}

FaceFeature markedFace(const FaceFeature& face, double imageWidth, double imageHeight, double viewWidth,
                       double viewHeight) {
    FaceFeature marked = face;
    marked.leftEyePosition =
        markPosition(face.leftEyePosition, imageWidth, imageHeight, viewWidth, viewHeight);
    marked.rightEyePosition =
        markPosition(face.rightEyePosition, imageWidth, imageHeight, viewWidth, viewHeight);
    marked.mouthPosition = markPosition(face.mouthPosition, imageWidth, imageHeight, viewWidth, viewHeight);
    return marked;
}

Image previewImage(const Image& selfieBuffer) {
    if (selfieBuffer.empty()) return {};
    cv::Mat upright;
    cv::transpose(toMat(selfieBuffer), upright);
    return fromMat(upright);
}

}  // namespace orvid::selfiescreen
