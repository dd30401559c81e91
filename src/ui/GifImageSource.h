#pragma once
#include <QImage>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvid {

// The frames of a GIF file as a viewer shows them: each frame drawn over what the ones before it
// left on the full canvas (transparency and disposal modes honoured), with the delay its
// graphics control block gives. Decoding happens once, when the source is made.
class GifImageSource {
public:
    // None when the bytes are not a GIF file giflib can read whole.
    static std::optional<GifImageSource> create(const std::vector<std::uint8_t>& bytes);

    int count() const { return static_cast<int>(frames_.size()); }
    // The canvas after frame `index` was drawn; none when that frame cannot be drawn (no colour
    // table) or the index is out of range.
    std::optional<QImage> imageAtIndex(int index) const;
    // The frame's delay in seconds as the file stores it (hundredths of a second); none when the
    // frame has no graphics control block.
    std::optional<double> delayTimeAtIndex(int index) const;

private:
    struct Frame {
        std::optional<QImage> image;
        std::optional<double> delayTime;
    };
    explicit GifImageSource(std::vector<Frame> frames) : frames_(std::move(frames)) {}

    std::vector<Frame> frames_;
};

}  // namespace orvid
