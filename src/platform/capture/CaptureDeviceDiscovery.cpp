/*
 * Orders camera nodes and probes them. candidates lists the configured device first, then the
 * folder's videoN nodes by number, and bestDevice runs the probe on each in turn, returning the
 * first that passes.
 */
#include "platform/capture/CaptureDeviceDiscovery.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <opencv2/core/utils/logger.hpp>
#include <opencv2/videoio.hpp>

#include "platform/image/OpenCvQuietly.h"

namespace orvid {

namespace {

bool isNumber(const std::string& text) {
    // Fewer than nine digits keeps std::stoi of a node number within int.
    return !text.empty() && text.size() < 9 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

CaptureDeviceDiscovery::CaptureDeviceDiscovery(std::string directory, Probe probe)
    : directory_(std::move(directory)), probe_(std::move(probe)) {
    if (!probe_) probe_ = &CaptureDeviceDiscovery::deliversFrames;
}

std::string CaptureDeviceDiscovery::pathOf(const std::string& configured) const {
    if (isNumber(configured)) return (std::filesystem::path(directory_) / ("video" + configured)).string();
    return configured;
}

std::vector<std::string> CaptureDeviceDiscovery::candidates(const std::string& configured) const {
    std::vector<std::pair<int, std::string>> nodes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory_, error)) {
        const std::string name = entry.path().filename().string();
        // Only names of "video" followed by digits count. An unreadable folder yields no nodes,
        // leaving only the configured device.
        if (name.rfind("video", 0) != 0 || !isNumber(name.substr(5))) continue;
        nodes.emplace_back(std::stoi(name.substr(5)), entry.path().string());
    }
    // Pairs sort by number first, so video10 follows video2 rather than coming between video1 and
    // video2.
    std::sort(nodes.begin(), nodes.end());
    std::vector<std::string> paths;
    if (!configured.empty()) paths.push_back(pathOf(configured));
    for (auto& [number, path] : nodes) {
        // A configured "2" becomes /dev/video2 at the front, and its node is not listed a second
        // time.
        if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(std::move(path));
    }
    return paths;
}

std::optional<std::string> CaptureDeviceDiscovery::bestDevice(const std::string& configured) const {
    for (const std::string& path : candidates(configured)) {
        if (probe_(path)) return path;
    }
    return std::nullopt;
}

bool CaptureDeviceDiscovery::deliversFrames(const std::string& devicePath) {
    OpenCvQuietly quiet;
    cv::VideoCapture camera;
    try {
        if (!camera.open(devicePath, cv::CAP_V4L2)) return false;
        cv::Mat frame;
        return camera.read(frame) && !frame.empty();
    } catch (const cv::Exception&) {
        return false;
    }
}

}  // namespace orvid
