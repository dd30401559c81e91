// card_blackbox_jpeg QUALITY FILE...: writes each picture beside itself as a JPEG of the given
// quality (".jpg" in place of its extension), so that the sample set stays small.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/image/Image.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: card_blackbox_jpeg QUALITY FILE...\n";
        return 2;
    }
    const int quality = std::atoi(argv[1]);
    int failures = 0;
    for (int i = 2; i < argc; ++i) {
        const orvid::Image image = orvid::Image::fromFile(argv[i]);
        const auto bytes = image.toJpeg(quality);
        const auto target = std::filesystem::path(argv[i]).replace_extension(".jpg");
        std::ofstream out(target, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (bytes.empty() || !out) {
            std::cerr << "cannot convert " << argv[i] << "\n";
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
