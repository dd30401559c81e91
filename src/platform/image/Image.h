#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/Rect.h"

namespace orvid {

// A bitmap in memory: 8-bit pixels, row-major without padding, 1 (grey), 3 (BGR) or 4 (BGRA)
// channels. Copies share the pixel buffer, which is never modified after construction.
class Image {
public:
    Image() = default;
    Image(int width, int height, int channels, std::vector<std::uint8_t> pixels);

    // Reads a PNG, JPEG, BMP, TIFF or WebP file. An empty image when it cannot, and why in
    // `problem` when given: no such file, not a picture, cut short or damaged, a frame above the
    // limit of FrameLimit.h (refused from its header, before decoding), or a file above
    // kMaxPictureFileBytes. Never throws, and decoders write nothing on standard error.
    static Image fromFile(const std::string& path, std::string* problem = nullptr);
    // Decodes encoded picture bytes, with the same formats, checks and limit as fromFile.
    static Image fromEncoded(const std::vector<std::uint8_t>& bytes, std::string* problem = nullptr);

    // The largest picture file read: far above any picture within the frame limit.
    static constexpr std::uintmax_t kMaxPictureFileBytes = 256u << 20;

    int width() const { return width_; }
    int height() const { return height_; }
    int channels() const { return channels_; }
    bool empty() const { return width_ <= 0 || height_ <= 0 || !pixels_; }
    const std::uint8_t* data() const { return pixels_ ? pixels_->data() : nullptr; }
    std::size_t byteCount() const { return pixels_ ? pixels_->size() : 0; }

    // The pixels inside the rectangle, widened to whole pixels and clipped to the image.
    // An empty image when the rectangle has no pixel in common with the image.
    Image crop(const Rect& area) const;

    // JPEG bytes at the given quality (0..100); empty when the image is empty or encoding fails.
    std::vector<std::uint8_t> toJpeg(int quality = 100) const;
    // Writes the image; the format follows the file's extension. False on failure, and why in
    // `problem` when given: the system's reason (no space left on device, permission denied, ...),
    // or that the image could not be encoded in that format.
    bool writeFile(const std::string& path, std::string* problem = nullptr) const;

private:
    int width_ = 0;
    int height_ = 0;
    int channels_ = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> pixels_;
};

}  // namespace orvid
