#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvid {

// What a camera set-up reports when no camera delivers frames.
inline constexpr const char* kMissingCaptureDevices = "Missing capture devices.";

// Finds the camera to film with: the V4L2 nodes of a folder ("/dev") named "video" and a number,
// in number order, keeping those that open and deliver a frame (a webcam also has metadata nodes
// that open but deliver nothing). A configured device, an index ("2") or a path
// ("/dev/video2"), is tried before the others.
class CaptureDeviceDiscovery {
public:
    // Whether a device opens and delivers a frame.
    using Probe = std::function<bool(const std::string& devicePath)>;

    // An empty probe is the real one (deliversFrames).
    explicit CaptureDeviceDiscovery(std::string directory = "/dev", Probe probe = {});

    // The devices to try, in order: the configured one first, then the folder's video nodes.
    std::vector<std::string> candidates(const std::string& configured = {}) const;
    // The first candidate the probe accepts; nothing when none does ("Missing capture devices.").
    std::optional<std::string> bestDevice(const std::string& configured = {}) const;
    // The path a configured device names: an index is a node of the folder, anything else a path.
    std::string pathOf(const std::string& configured) const;

    // Opens the device with V4L2 and reads one frame.
    static bool deliversFrames(const std::string& devicePath);

private:
    std::string directory_;
    Probe probe_;
};

}  // namespace orvid
