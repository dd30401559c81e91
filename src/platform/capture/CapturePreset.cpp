/*
 * Maps a document type to a camera preset and a preset to a frame size, and picks the photo mode
 * from a camera's modes.
 */
#include "platform/capture/CapturePreset.h"

#include <string>

namespace orvid {

CapturePreset documentCapturePreset(std::string_view documentType) {
    std::string digits;
    for (char c : documentType) {
        // Only digits count: "TD-03" gives "03" and the HD preset, while "103" gives the photo
        // preset.
        if (c >= '0' && c <= '9') digits += c;
    }
    return digits == "03" ? CapturePreset::Hd1920x1080 : CapturePreset::Photo;
}

FrameSize presetSize(CapturePreset preset) {
    switch (preset) {
        case CapturePreset::Hd1920x1080: return {1920, 1080};
        case CapturePreset::IFrame960x540: return {960, 540};
        case CapturePreset::Photo: break;
    }
    return {};
}

FrameSize photoMode(const std::vector<FrameSize>& modes) {
    auto area = [](const FrameSize& size) { return static_cast<long long>(size.width) * size.height; };
    FrameSize largest, largestFourByThree;
    for (const FrameSize& mode : modes) {
        if (mode.empty()) continue;
        // Areas are taken as long long. With 1920x1080, 1600x1200 and 640x480, the 4:3 mode
        // 1600x1200 wins over the larger 16:9 mode.
        if (area(mode) > area(largest)) largest = mode;
        const bool fourByThree =
            static_cast<long long>(mode.width) * 3 == static_cast<long long>(mode.height) * 4;
        if (fourByThree && area(mode) > area(largestFourByThree)) largestFourByThree = mode;
    }
    return largestFourByThree.empty() ? largest : largestFourByThree;
}

}  // namespace orvid
