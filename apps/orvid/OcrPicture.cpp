// The pictures `orvid ocr` reads, in both programs that run it (OcrInput.h).
#include <array>
#include <cstdint>
#include <fstream>

#include "DisplayName.h"
#include "OcrInput.h"
#include "platform/image/ImageHeader.h"
#include "platform/image/ImageLeptonica.h"

namespace orvid::cli {

// Reads at most the first 64 bytes; a shorter or unreadable file leaves gcount smaller, down to 0,
// and ImageHeader is given only the count actually read, never the zeroed rest of the buffer.
bool startsAsPicture(const std::string& path) {
    std::array<char, 64> start{};
    std::ifstream in(path, std::ios::binary);
    in.read(start.data(), start.size());
    const auto count = static_cast<std::size_t>(in.gcount());
    return ImageHeader::read(reinterpret_cast<const std::uint8_t*>(start.data()), count).isStillPicture();
}

// Leptonica decodes the file; on failure its reason is put in the same one-line wording that
// firstVideoFrame uses.
Image ocrPicture(const std::string& path, std::string& problem) {
    std::string why;
    Image image = imageFromFileByLeptonica(path, &why);
    if (image.empty()) problem = "cannot read " + displayName(path) + " as an image or a video: " + why;
    return image;
}

}  // namespace orvid::cli
