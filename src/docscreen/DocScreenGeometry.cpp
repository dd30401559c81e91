/*
 * Computes the document screen's rectangles from sizes alone, with no shared state. Face positions
 * come with a bottom-left origin and are flipped against the frame's height. Marks pass through
 * the same aspect-fill mapping as the preview, so they line up with it.
 */
#include "docscreen/DocScreenGeometry.h"

#include "ui/ViewGeometry.h"

namespace orvid::docscreen {

Rect headerFrame(double w, double h) { return {w * 0.05, h * 0.015, w - w * 0.1, h * 0.07}; }

Rect barFrame(double w, double marginX, double marginY) { return {marginX, marginY, w - 2 * marginX, 3}; }

double barTravel(double h, double marginY) { return h - 2 * marginY; }

Rect sideImageRect(const Rect& documentRect) {
    const Rect document = documentRect.standardized();
    // Example: a 100×60 rectangle at (10, 20) grows by 10 and 6 to (0, 14, 120, 72).
    const double dx = kSideImageMarginShare * document.width, dy = kSideImageMarginShare * document.height;
    return {document.x - dx, document.y - dy, document.width + 2 * dx, document.height + 2 * dy};
}

Rect facePhotoRect(const Rect& faceBounds, double imageHeight) {
    const double width = faceBounds.width, height = faceBounds.height;
    // Example: bounds at (100, 200), 100×100, in a 1000-high image give top = 1000 − 300 = 700, so
    // the result is (80, 625, 140, 205).
    const double top = imageHeight - faceBounds.maxY();
    return {faceBounds.minX() - 0.2 * width, top - 0.75 * height, width + 0.4 * width,
            height + 1.05 * height};
}

Rect markRect(const Rect& frameRect, double frameWidth, double frameHeight, const Rect& viewBounds) {
    return ViewGeometry::aspectFillRect(frameRect, frameWidth, frameHeight, viewBounds);
}

FaceFeature markedFace(const FaceFeature& face, double frameWidth, double frameHeight, const Rect& viewBounds) {
    // Each point becomes a zero-size rectangle with y flipped to a top-left origin, so the mapping
    // moves only its origin.
    const auto place = [&](FacePoint point) {
        const Rect spot = markRect({point.x, frameHeight - point.y, 0, 0}, frameWidth, frameHeight, viewBounds);
        return FacePoint{spot.x, spot.y};
    };
    FaceFeature marked = face;
    marked.leftEyePosition = place(face.leftEyePosition);
    marked.rightEyePosition = place(face.rightEyePosition);
    marked.mouthPosition = place(face.mouthPosition);
    return marked;
}

}  // namespace orvid::docscreen
