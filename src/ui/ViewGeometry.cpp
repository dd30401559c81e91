/*
 * Computes view frames by plain arithmetic on the given sizes. aspectFillRect reuses
 * aspectFillFrame, so a picture and its sub-rectangles share one scale and offset.
 */
#include "ui/ViewGeometry.h"

#include <algorithm>

namespace orvid::ViewGeometry {

namespace {
constexpr double toastInset = 20;
constexpr double toastDistanceFromBottom = 100;
constexpr double fullWidthToastHeight = 50;
}  // namespace

Rect toastFrame(double viewWidth, double viewHeight) {
    // Example: a 400 by 800 view gives x 20, y 700, width 360 and height 50.
    return {toastInset, viewHeight - toastDistanceFromBottom, viewWidth - 2 * toastInset,
            fullWidthToastHeight};
}

Rect toastFrame(double viewWidth, double viewHeight, double toastWidth, double toastHeight) {
    return {viewWidth / 2 - toastWidth / 2, viewHeight - toastDistanceFromBottom, toastWidth, toastHeight};
}

Rect flipFrame(const Rect& rootFrame) {
    return {rootFrame.minX() + 0.25 * rootFrame.width, rootFrame.minY() + 0.25 * rootFrame.height,
            0.5 * rootFrame.width, 0.5 * rootFrame.height};
}

Rect aspectFillFrame(double imageWidth, double imageHeight, const Rect& bounds) {
    if (imageWidth <= 0 || imageHeight <= 0 || bounds.width <= 0 || bounds.height <= 0) return {};
    // The larger ratio makes the picture cover both sides. A 200 by 100 picture in a 100 by 100
    // box scales by 1, giving 200 by 100 at x -50, y 0.
    const double scale = std::max(bounds.width / imageWidth, bounds.height / imageHeight);
    const double width = imageWidth * scale, height = imageHeight * scale;
    return {bounds.x + (bounds.width - width) / 2, bounds.y + (bounds.height - height) / 2, width, height};
}

Rect aspectFillRect(const Rect& pictureRect, double imageWidth, double imageHeight, const Rect& bounds) {
    const Rect frame = aspectFillFrame(imageWidth, imageHeight, bounds);
    if (frame.isEmpty()) return {};
    // One scale serves both axes; in the example above, pixels 50 to 150 across land at x 0 to
    // 100.
    const double scale = frame.width / imageWidth;
    return {frame.x + pictureRect.x * scale, frame.y + pictureRect.y * scale, pictureRect.width * scale,
            pictureRect.height * scale};
}

}  // namespace orvid::ViewGeometry
