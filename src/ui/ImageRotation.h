#pragma once
#include "platform/image/Image.h"
#include "platform/image/Rect.h"

namespace orvid {

// Image has no scale factor: one point is one pixel, so every size below is in pixels and a
// result always has the pixel density of its source.

// The image turned about its centre by the angle, clockwise on screen for a positive angle, on
// a transparent canvas (4 channels, BGRA) the size of the turned bounding box rounded down.
// Whole quarter turns are exact: the pixels are moved, not resampled, and the size is the
// source's with width and height swapped as needed. An empty image when the source is empty,
// the angle is not finite or the canvas would be empty.
Image rotate(const Image& image, float radians);

// The pixels of the rectangle (origin top-left), widened to whole pixels and clipped to the
// image; an empty image when it misses the image.
Image cropImage(const Image& image, const Rect& cropRect);

}  // namespace orvid
