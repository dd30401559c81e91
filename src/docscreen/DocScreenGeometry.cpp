#include "docscreen/DocScreenGeometry.h"

namespace orvid::docscreen {

Rect headerFrame(double w, double h) { return {w * 0.05, h * 0.015, w - w * 0.1, h * 0.07}; }

Rect barFrame(double w, double marginX, double marginY) { return {marginX, marginY, w - 2 * marginX, 3}; }

double barTravel(double h, double marginY) { return h - 2 * marginY; }

Rect facePhotoRect(const Rect& faceBounds, double imageHeight) {
    const double width = faceBounds.width, height = faceBounds.height;
    const double top = imageHeight - faceBounds.maxY();
    return {faceBounds.minX() - 0.2 * width, top - 0.75 * height, width + 0.4 * width,
            height + 1.05 * height};
}

Rect scaled(const Rect& rect, double sx, double sy) {
    return {rect.minX() * sx, rect.minY() * sy, rect.width * sx, rect.height * sy};
}

FaceFeature flippedForDrawing(const FaceFeature& face, double imageHeight, double sy) {
    // A dot's top is (y - 4) * sy and it is 8 high; flipped in a view imageHeight * sy high its
    // top is imageHeight * sy - (y - 4) * sy - 8, which is (y' - 4) * sy for this y'.
    const auto flip = [&](FacePoint point) {
        point.y = imageHeight - point.y + 8 - 8 / sy;
        return point;
    };
    FaceFeature flipped = face;
    flipped.leftEyePosition = flip(face.leftEyePosition);
    flipped.rightEyePosition = flip(face.rightEyePosition);
    flipped.mouthPosition = flip(face.mouthPosition);
    return flipped;
}

}  // namespace orvid::docscreen
