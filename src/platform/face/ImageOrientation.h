#pragma once
#include "platform/image/Image.h"
#include "platform/image/Rect.h"
#include "platform/face/FaceFeature.h"

namespace orvid {

// How a buffer's pixels are laid out relative to the scene, as the detector is told (the usual
// photo orientation codes). `up`: the buffer is the upright scene. `leftMirrored`: the buffer is
// the scene transposed, as the selfie camera hands a portrait scene in a landscape buffer; the
// upright picture is the buffer's transpose (the scene seen as in a mirror).
enum class ImageOrientation { up = 1, leftMirrored = 5 };

// The buffer turned into the upright picture the detector looks at (the buffer itself for `up`).
Image uprightPicture(const Image& buffer, ImageOrientation orientation);

// A point or rectangle of the upright picture (top-left origin) in the buffer's coordinates with
// the origin at the buffer's bottom left, the convention of the detector's answers.
FacePoint toBufferPoint(const FacePoint& upright, ImageOrientation orientation, int bufferHeight);
Rect toBufferRect(const Rect& upright, ImageOrientation orientation, int bufferHeight);

}  // namespace orvid
