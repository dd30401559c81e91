#include "selfie/SelfieScreenGeometry.h"

#include <opencv2/core.hpp>

#include "platform/image/ImageCv.h"
#include "ui/ViewGeometry.h"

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
    // The preview is the transposed buffer (imageHeight wide, imageWidth high): the buffer's
    // column x is the preview's row x, and its row from the top (imageHeight - y) the preview's
    // column. The preview draws it aspect-fill, so the dot takes that same scale and offset.
    const Rect spot = ViewGeometry::aspectFillRect({imageHeight - point.y, point.x, 0, 0}, imageHeight,
                                                   imageWidth, Rect{0, 0, viewWidth, viewHeight});
    return FacePoint{spot.x, spot.y};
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
