#include "platform/capture/VideoRotation.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

namespace orvid {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The 2x2 linear part of a display matrix, in the files' row-vector convention:
// x' = a x + c y, y' = b x + d y.
struct Linear {
    double a = 1, b = 0, c = 0, d = 1;
    Linear then(const Linear& next) const {
        return {a * next.a + b * next.c, a * next.b + b * next.d, c * next.a + d * next.c,
                c * next.b + d * next.d};
    }
};

std::uint32_t readU32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint64_t readU64(const std::uint8_t* p) { return (std::uint64_t{readU32(p)} << 32) | readU32(p + 4); }

struct Box {
    std::string_view type;
    const std::uint8_t* payload = nullptr;
    std::size_t size = 0;
};

// The boxes directly inside a payload; stops at the first malformed header.
std::vector<Box> childBoxes(const std::uint8_t* data, std::size_t size) {
    std::vector<Box> boxes;
    std::size_t offset = 0;
    while (offset + 8 <= size) {
        std::uint64_t boxSize = readU32(data + offset);
        std::size_t header = 8;
        if (boxSize == 1) {
            if (offset + 16 > size) break;
            boxSize = readU64(data + offset + 8);
            header = 16;
        } else if (boxSize == 0) {
            boxSize = size - offset;
        }
        if (boxSize < header || boxSize > size - offset) break;
        boxes.push_back({std::string_view(reinterpret_cast<const char*>(data + offset + 4), 4),
                         data + offset + header, static_cast<std::size_t>(boxSize - header)});
        offset += static_cast<std::size_t>(boxSize);
    }
    return boxes;
}

std::optional<Box> childBox(const Box& parent, std::string_view type) {
    for (const Box& box : childBoxes(parent.payload, parent.size)) {
        if (box.type == type) return box;
    }
    return std::nullopt;
}

// The matrix of a movie header (mvhd) or a track header (tkhd), both full boxes whose matrix
// follows fields of a size set by the box's version.
std::optional<Linear> matrixOf(const Box& box, std::size_t offsetVersion0, std::size_t offsetVersion1) {
    if (box.size < 4) return std::nullopt;
    const std::size_t offset = box.payload[0] == 1 ? offsetVersion1 : offsetVersion0;
    if (box.size < offset + 36) return std::nullopt;
    auto fixed = [&](int index) {
        return static_cast<std::int32_t>(readU32(box.payload + offset + 4 * index)) / 65536.0;
    };
    return Linear{fixed(0), fixed(1), fixed(3), fixed(4)};
}

bool isVideoTrack(const Box& track) {
    auto media = childBox(track, "mdia");
    if (!media) return false;
    auto handler = childBox(*media, "hdlr");
    return handler && handler->size >= 12 &&
           std::string_view(reinterpret_cast<const char*>(handler->payload + 8), 4) == "vide";
}

// The movie box, read without reading the media data around it.
std::optional<Bytes> readMovieBox(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    constexpr std::uint64_t kLargestMovieBox = 64ull << 20;
    std::uint64_t offset = 0;
    for (int boxes = 0; boxes < 1000; ++boxes) {
        std::array<std::uint8_t, 16> header{};
        file.seekg(static_cast<std::streamoff>(offset));
        if (!file.read(reinterpret_cast<char*>(header.data()), 8)) return std::nullopt;
        std::uint64_t size = readU32(header.data());
        std::uint64_t headerSize = 8;
        if (size == 1) {
            if (!file.read(reinterpret_cast<char*>(header.data() + 8), 8)) return std::nullopt;
            size = readU64(header.data() + 8);
            headerSize = 16;
        }
        const std::string_view type(reinterpret_cast<const char*>(header.data() + 4), 4);
        if (type == "moov") {
            if (size == 0 || size < headerSize || size - headerSize > kLargestMovieBox) return std::nullopt;
            Bytes payload(static_cast<std::size_t>(size - headerSize));
            if (!file.read(reinterpret_cast<char*>(payload.data()),
                           static_cast<std::streamsize>(payload.size()))) {
                return std::nullopt;
            }
            return payload;
        }
        if (size == 0 || size < headerSize) return std::nullopt;  // the last box, or not an MP4 file
        offset += size;
    }
    return std::nullopt;
}

}  // namespace

int VideoRotation::clockwiseDegrees(const std::string& path) {
    const auto movie = readMovieBox(path);
    if (!movie) return 0;
    const Box moov{"moov", movie->data(), movie->size()};
    Linear movieMatrix;
    if (auto header = childBox(moov, "mvhd")) movieMatrix = matrixOf(*header, 36, 48).value_or(Linear{});
    for (const Box& track : childBoxes(moov.payload, moov.size)) {
        if (track.type != "trak" || !isVideoTrack(track)) continue;
        auto header = childBox(track, "tkhd");
        if (!header) return 0;
        const auto trackMatrix = matrixOf(*header, 40, 52);
        if (!trackMatrix) return 0;
        const Linear shown = trackMatrix->then(movieMatrix);
        if (shown.a == 0 && shown.b == 0) return 0;
        // In picture coordinates (y down) a clockwise turn by t has a = cos t, b = sin t.
        const double degrees = std::atan2(shown.b, shown.a) * 180.0 / M_PI;
        const int quarter = static_cast<int>(std::lround(degrees / 90.0));
        if (std::abs(degrees - quarter * 90.0) > 1.0) return 0;
        return ((quarter % 4) + 4) % 4 * 90;
    }
    return 0;
}

}  // namespace orvid
