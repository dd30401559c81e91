#pragma once
#include "platform/image/Image.h"
#include "platform/image/Rect.h"

namespace cv {
class Mat;
}

namespace orvid {

// The front camera's buffer of a portrait scene: landscape, 960 x 540, the scene turned a quarter
// counter-clockwise so that the top of the scene lies along the buffer's left edge. The selfie
// screen's geometry (the guide band along x, the face crops, the final quarter turn back to
// upright) is written for this buffer; webcams and user's clips are upright, so their frames are
// brought into it here.
class SelfieBuffer {
public:
    static constexpr int kWidth = 960;
    static constexpr int kHeight = 540;

    // The largest centred portrait 9:16 region of a width x height frame, in whole pixels.
    static Rect portraitRegion(int width, int height);

    // The buffer of an upright frame: its portrait region scaled to 540 x 960 and turned 90
    // degrees counter-clockwise (the frame's top edge becomes the buffer's left edge, its left
    // edge the buffer's bottom edge). BGRA; empty for an empty frame.
    static Image fromUpright(const Image& upright);
    // The same from an 8-bit OpenCV frame of 1, 3 or 4 channels (BGR order).
    static Image fromUpright(const cv::Mat& upright);
};

}  // namespace orvid
