#pragma once
#include <string>

#include "platform/capture/CapturePreset.h"

namespace orvid {

// What setting up a capture session came to: an error, or the input chosen and what it gives.
struct CaptureSetup {
    // Empty when the session is ready. Otherwise one line for the user: "Missing capture
    // devices." when no camera delivers frames, or what is wrong with a file.
    std::string error;
    // The camera's device path, or the file(s) read.
    std::string input;
    // The frames as the handler receives them (the selfie buffer is always 960 x 540).
    FrameSize frameSize;
    // Frames per second of the input: a file's own rate, the pictures' rate, or what the camera
    // reports (0 when it does not say).
    double frameRate = 0;
    // Camera: which automatic modes it accepted; a mode it refuses is skipped. Cameras have no
    // low-light boost to set through V4L2, so none is asked for.
    bool autoFocus = false;
    bool autoExposure = false;
    bool autoWhiteBalance = false;

    bool ok() const { return error.empty(); }
};

}  // namespace orvid
