#pragma once
#include <memory>
#include <opencv2/core.hpp>

#include "platform/capture/CapturePreset.h"
#include "platform/capture/CaptureSetup.h"
#include "platform/capture/CaptureSource.h"

namespace orvid {

// The frames of a capture source, one after the other, upright, as read on a capture session's
// reading thread. Not thread-safe: one reader at a time.
class FrameSource {
public:
    virtual ~FrameSource() = default;

    // The next frame, 8-bit with 1, 3 or 4 channels (BGR order); empty at the end of the input. A
    // file's frames are at most kMaxWorkingPixels (FrameLimit.h), larger ones scaled down as they
    // are read. A camera's read waits for its next frame.
    virtual cv::Mat next() = 0;
    // Frames per second of the input (0 when a camera does not say).
    virtual double frameRate() const = 0;
    // Whether the frames must be spaced by the reader (files); a camera spaces them itself.
    virtual bool isPaced() const = 0;

    // Opens the source with the preset (cameras only). Nothing when it cannot, and the reason in
    // setup.error; otherwise setup tells what was opened, its frame size left as the source gives
    // it.
    static std::unique_ptr<FrameSource> open(const CaptureSource& source, CapturePreset preset,
                                             CaptureSetup& setup);
};

}  // namespace orvid
