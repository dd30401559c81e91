#include "platform/face/ImageOrientation.h"

#include <opencv2/core.hpp>

#include "platform/image/ImageCv.h"

namespace orvid {

Image uprightPicture(const Image& buffer, ImageOrientation orientation) {
    if (orientation == ImageOrientation::up || buffer.empty()) return buffer;
    const cv::Mat view(buffer.height(), buffer.width(), CV_8UC(buffer.channels()),
                       const_cast<std::uint8_t*>(buffer.data()));
    cv::Mat transposed;
    cv::transpose(view, transposed);
    return fromMat(transposed);
}

// The upright picture of a left-mirrored buffer is its transpose: the picture's point (u, v) is the
// buffer's pixel (v, u) counted from the top left, so (v, bufferHeight - u) from the bottom left.
FacePoint toBufferPoint(const FacePoint& upright, ImageOrientation orientation, int bufferHeight) {
    if (orientation == ImageOrientation::up) return {upright.x, bufferHeight - upright.y};
    return {upright.y, bufferHeight - upright.x};
}

Rect toBufferRect(const Rect& upright, ImageOrientation orientation, int bufferHeight) {
    const Rect r = upright.standardized();
    if (orientation == ImageOrientation::up) return {r.x, bufferHeight - r.maxY(), r.width, r.height};
    return {r.y, bufferHeight - r.maxX(), r.height, r.width};
}

}  // namespace orvid
