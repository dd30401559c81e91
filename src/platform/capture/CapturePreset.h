#pragma once
#include <string_view>
#include <vector>

namespace orvid {

// A frame size in pixels.
struct FrameSize {
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const FrameSize&) const = default;
};

// The resolution a camera is asked for. Files keep their own size whatever the preset.
enum class CapturePreset {
    Hd1920x1080,    // passports
    Photo,          // the largest 4:3 mode the camera offers (or a configured size)
    IFrame960x540,  // the selfie camera
};

// The document camera's preset: 1920 x 1080 when the digits of the document type (its characters
// '0' to '9', in order) are exactly "03", a passport; the photo preset for every other type.
CapturePreset documentCapturePreset(std::string_view documentType);

// The size the preset asks for; empty for the photo preset, which depends on the camera.
FrameSize presetSize(CapturePreset preset);

// The photo preset's mode among a camera's modes: the largest 4:3 one, else the largest one;
// empty when there is none.
FrameSize photoMode(const std::vector<FrameSize>& modes);

}  // namespace orvid
