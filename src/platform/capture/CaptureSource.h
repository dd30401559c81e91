#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/capture/CaptureDeviceDiscovery.h"
#include "platform/capture/CapturePreset.h"

namespace orvid {

// Where a capture session takes its frames from: a V4L2 camera, one video file, or still pictures
// each held for a number of frames, as a camera held still over a document would give them.
struct CaptureSource {
    // Video file or still pictures; empty for a camera. Several files must all be pictures.
    std::vector<std::string> files;

    // Camera: empty to take the first that delivers frames, or an index ("2") or a path
    // ("/dev/video2") to try first.
    std::string device;
    // Camera: where the devices are looked for and how each is tried.
    CaptureDeviceDiscovery discovery;
    // Camera: the size the photo preset asks for; without it, the largest 4:3 mode the camera
    // lists.
    std::optional<FrameSize> photoSize;

    // Still pictures: frames each picture is held for, and frames per second.
    int framesPerStill = 30;
    double stillRate = 30.0;

    // Files: the pace of delivery. 1 is real time (a file's own frame rate), like a camera, with
    // the frames a busy consumer misses dropped; k > 0 is k times real time, drops likewise; 0 is
    // as fast as the consumer takes them, each frame waiting for the consumer (its handler's
    // return, and its word when it says when it is ready), none dropped. A camera delivers at its
    // own pace whatever this says.
    double speed = 1.0;

    static CaptureSource camera(std::string device = {}) {
        CaptureSource source;
        source.device = std::move(device);
        return source;
    }
    static CaptureSource fromFiles(std::vector<std::string> files) {
        CaptureSource source;
        source.files = std::move(files);
        return source;
    }
    bool isCamera() const { return files.empty(); }
};

}  // namespace orvid
