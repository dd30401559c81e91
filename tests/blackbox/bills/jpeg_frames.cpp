// bill_blackbox_jpeg QUALITY FILE...: rewrites each picture beside itself as a JPEG of that quality
// (".jpg" in place of its extension) and removes the original, so that the sample set stays small.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/image/Image.h"

namespace {

bool toJpeg(const std::filesystem::path& source, int quality) {
    const orvid::Image image = orvid::Image::fromFile(source.string());
    if (image.empty()) return false;
    const auto bytes = image.toJpeg(quality);
    if (bytes.empty()) return false;
    const auto target = std::filesystem::path(source).replace_extension(".jpg");
    std::ofstream out(target, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
    std::error_code ignored;
    if (target != source) std::filesystem::remove(source, ignored);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int quality = argc >= 3 ? std::atoi(argv[1]) : 0;
    if (quality < 1 || quality > 100) {
        std::cerr << "usage: bill_blackbox_jpeg QUALITY(1-100) FILE...\n";
        return 2;
    }
    int failures = 0;
    for (int i = 2; i < argc; ++i) {
        if (toJpeg(argv[i], quality)) continue;
        std::cerr << "bill_blackbox_jpeg: cannot convert " << argv[i] << "\n";
        ++failures;
    }
    return failures ? 1 : 0;
}
