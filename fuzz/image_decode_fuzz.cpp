// libFuzzer target over picture decoding: any bytes give either a picture within the frame limit
// whose pixels are all there, or an empty picture and the reason. The memory limits the script
// sets make a picture bomb that slips past the header check a finding.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/FrameLimit.h"
#include "platform/image/Image.h"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    std::string problem;
    const orvid::Image image = orvid::Image::fromEncoded(bytes, &problem);
    if (image.empty()) {
        require(!problem.empty());
        return 0;
    }
    require(problem.empty());
    require(orvid::frameSizeProblem(image.width(), image.height()).empty());
    const int channels = image.channels();
    require(channels == 1 || channels == 3 || channels == 4);
    require(image.byteCount() == static_cast<std::size_t>(image.width()) * image.height() * channels);
    // Touch the first and last pixel so a short buffer shows.
    volatile std::uint8_t edge = image.data()[0] ^ image.data()[image.byteCount() - 1];
    (void)edge;
    return 0;
}
