#include "platform/image/ImageHeader.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/image/FrameLimit.h"

namespace orvid {

namespace {

constexpr const char* kCutShort = "it is cut short";
constexpr const char* kDamaged = "it is damaged";
constexpr const char* kOtherFormatsMark = "it also bears the mark of a medical or map picture";

// Bounds-checked reads of whole numbers; a read past the end gives 0 and marks the view short.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t count) : data_(data), count_(count) {}

    std::size_t count() const { return count_; }
    bool has(std::size_t offset, std::size_t length) const {
        return offset <= count_ && length <= count_ - offset;
    }
    bool startsWith(std::size_t offset, const char* text) const {
        const std::size_t length = std::strlen(text);
        return has(offset, length) && std::memcmp(data_ + offset, text, length) == 0;
    }
    std::uint32_t byte(std::size_t offset) const { return has(offset, 1) ? data_[offset] : 0; }
    std::uint32_t big16(std::size_t at) const { return byte(at) << 8 | byte(at + 1); }
    std::uint32_t big32(std::size_t at) const { return big16(at) << 16 | big16(at + 2); }
    std::uint32_t little16(std::size_t at) const { return byte(at) | byte(at + 1) << 8; }
    std::uint32_t little24(std::size_t at) const { return little16(at) | byte(at + 2) << 16; }
    std::uint32_t little32(std::size_t at) const { return little16(at) | little16(at + 2) << 16; }
    const std::uint8_t* at(std::size_t offset) const { return data_ + offset; }

private:
    const std::uint8_t* data_;
    std::size_t count_;
};

std::uint32_t crc32(const std::uint8_t* data, std::size_t count) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Chunks of length, type, data and checksum from the signature on, up to the closing IEND. A
// checksum that does not match is damage libpng would report on its own.
void readPng(const Bytes& bytes, ImageHeader& header) {
    if (!bytes.has(8, 25)) {
        header.damage = kCutShort;
        return;
    }
    if (bytes.big32(8) != 13 || !bytes.startsWith(12, "IHDR")) {
        header.damage = kDamaged;
        return;
    }
    header.width = bytes.big32(16);
    header.height = bytes.big32(20);
    for (std::size_t offset = 8;;) {
        if (!bytes.has(offset, 12)) {
            header.damage = kCutShort;
            return;
        }
        const std::size_t length = bytes.big32(offset);
        if (length > 0x7FFFFFFFu) {
            header.damage = kDamaged;
            return;
        }
        if (!bytes.has(offset + 8, length + 4)) {
            header.damage = kCutShort;
            return;
        }
        if (crc32(bytes.at(offset + 4), length + 4) != bytes.big32(offset + 8 + length)) {
            header.damage = kDamaged;
            return;
        }
        if (bytes.startsWith(offset + 4, "IEND")) return;
        offset += length + 12;
    }
}

bool isStartOfFrame(std::uint32_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool hasEndMarker(const Bytes& bytes, std::size_t from) {
    for (std::size_t at = from; bytes.has(at, 2); ++at) {
        const void* mark = std::memchr(bytes.at(at), 0xFF, bytes.count() - at - 1);
        if (!mark) return false;
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(mark) - bytes.at(0));
        if (bytes.byte(at + 1) == 0xD9) return true;
    }
    return false;
}

// Marker segments from the start-of-image on: the size from the first start-of-frame, then the
// end marker somewhere after the start of the scan (the coded data never holds one).
void readJpeg(const Bytes& bytes, ImageHeader& header) {
    bool sizeSeen = false;
    for (std::size_t offset = 2;;) {
        if (!bytes.has(offset, 2)) {
            header.damage = kCutShort;
            return;
        }
        if (bytes.byte(offset) != 0xFF) {
            header.damage = kDamaged;
            return;
        }
        while (bytes.byte(offset + 1) == 0xFF && bytes.has(offset + 2, 1)) ++offset;  // fill bytes
        const std::uint32_t marker = bytes.byte(offset + 1);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            offset += 2;
            continue;
        }
        if (marker == 0xD9 || !bytes.has(offset + 2, 2)) {
            header.damage = marker == 0xD9 ? kDamaged : kCutShort;
            return;
        }
        const std::size_t length = bytes.big16(offset + 2);
        if (length < 2 || !bytes.has(offset + 2, length)) {
            header.damage = length < 2 ? kDamaged : kCutShort;
            return;
        }
        if (isStartOfFrame(marker) && !sizeSeen && length >= 7) {
            header.height = bytes.big16(offset + 5);
            header.width = bytes.big16(offset + 7);
            sizeSeen = true;
        }
        if (marker == 0xDA) {
            if (!sizeSeen) header.damage = kDamaged;
            else if (!hasEndMarker(bytes, offset + 2 + length)) header.damage = kCutShort;
            return;
        }
        offset += 2 + length;
    }
}

// The BITMAPCOREHEADER of 12 bytes or one of the longer info headers after the file header; rows
// of uncompressed pixels must all be there.
void readBmp(const Bytes& bytes, ImageHeader& header) {
    if (!bytes.has(0, 26)) {
        header.damage = kCutShort;
        return;
    }
    const std::uint32_t infoSize = bytes.little32(14);
    std::int64_t bitsPerPixel = 0, compression = 0;
    if (infoSize == 12) {
        header.width = bytes.little16(18);
        header.height = bytes.little16(20);
        bitsPerPixel = bytes.little16(24);
    } else if (infoSize >= 40 && bytes.has(0, 34)) {
        header.width = static_cast<std::int32_t>(bytes.little32(18));
        // A negative height is a picture stored top row first.
        header.height = std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(bytes.little32(22))));
        bitsPerPixel = bytes.little16(28);
        compression = bytes.little32(30);
    } else {
        header.damage = infoSize >= 40 ? kCutShort : kDamaged;
        return;
    }
    if (header.width <= 0) {
        header.damage = kDamaged;
        return;
    }
    constexpr std::int64_t kSideWorthMeasuring = 1 << 20;  // larger ones are refused for their size
    const bool uncompressed = compression == 0 || compression == 3;
    if (!uncompressed || header.width > kSideWorthMeasuring || header.height > kSideWorthMeasuring) return;
    const std::int64_t rowBytes = (header.width * bitsPerPixel + 31) / 32 * 4;
    const std::int64_t needed = static_cast<std::int64_t>(bytes.little32(10)) + rowBytes * header.height;
    if (needed > static_cast<std::int64_t>(bytes.count())) header.damage = kCutShort;
}

std::size_t tiffTypeSize(std::uint32_t type) {
    static constexpr std::array<std::size_t, 13> sizes = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type < sizes.size() ? sizes[type] : 0;
}

// The first image file directory of either byte order: its width and length tags, and every value
// it points to, strips and tiles of pixels included, inside the bytes.
class TiffDirectory {
public:
    explicit TiffDirectory(const Bytes& bytes) : bytes_(bytes), little_(bytes.byte(0) == 'I') {}

    void read(ImageHeader& header) const {
        const std::size_t directory = u32(4);
        const std::size_t entries = bytes_.has(directory, 2) ? u16(directory) : 0;
        if (!bytes_.has(directory, 2) || !bytes_.has(directory + 2, entries * 12)) {
            header.damage = kCutShort;
            return;
        }
        bool whole = true;
        int sizeTags = 0;
        bool sizeOfAnotherType = false;
        for (std::size_t i = 0; i < entries; ++i) {
            const std::size_t entry = directory + 2 + i * 12;
            whole = whole && bytes_.has(valuesAt(entry), count(entry) * tiffTypeSize(u16(entry + 2)));
            const std::uint32_t tag = u16(entry);
            if (tag == 256) header.width = value(entry, 0);
            if (tag == 257) header.height = value(entry, 0);
            if (tag == 256 || tag == 257) ++sizeTags;
            if (isSizeTag(tag) && u16(entry + 2) != 3 && u16(entry + 2) != 4) sizeOfAnotherType = true;
        }
        whole = whole && dataInside(directory, entries, 273, 279) && dataInside(directory, entries, 324, 325);
        if (!whole) header.damage = kCutShort;
        // A size given twice is one readers disagree on: libtiff keeps the first, and decodes a
        // picture of a size other than the one checked here.
        // So is a size of a type other than a short or a long: libtiff converts signed and byte
        // values that this reading would take as missing.
        else if (header.width == 0 || header.height == 0 || sizeTags != 2 || sizeOfAnotherType)
            header.damage = kDamaged;
        else header.damage = pieceProblem(directory, entries, header);
    }

private:
    // Width, length, bits per sample, samples per pixel, rows per strip, tile width and length.
    static bool isSizeTag(std::uint32_t tag) {
        return tag == 256 || tag == 257 || tag == 258 || tag == 277 || tag == 278 || tag == 322 || tag == 323;
    }
    std::uint32_t u16(std::size_t at) const { return little_ ? bytes_.little16(at) : bytes_.big16(at); }
    std::uint32_t u32(std::size_t at) const { return little_ ? bytes_.little32(at) : bytes_.big32(at); }
    std::size_t count(std::size_t entry) const { return u32(entry + 4); }
    // Values of four bytes or fewer are in the entry itself; longer ones where it points.
    std::size_t valuesAt(std::size_t entry) const {
        return count(entry) * tiffTypeSize(u16(entry + 2)) <= 4 ? entry + 8 : u32(entry + 8);
    }
    std::int64_t value(std::size_t entry, std::size_t index) const {
        const std::uint32_t type = u16(entry + 2);
        if (type != 3 && type != 4) return 0;
        const std::size_t at = valuesAt(entry) + index * tiffTypeSize(type);
        return type == 3 ? u16(at) : u32(at);
    }
    std::optional<std::size_t> find(std::size_t directory, std::size_t entries, std::uint32_t tag) const {
        for (std::size_t i = 0; i < entries; ++i)
            if (u16(directory + 2 + i * 12) == tag) return directory + 2 + i * 12;
        return std::nullopt;
    }
    std::int64_t tagValue(std::size_t directory, std::size_t entries, std::uint32_t tag,
                          std::int64_t otherwise) const {
        const auto entry = find(directory, entries, tag);
        return entry ? value(*entry, 0) : otherwise;
    }
    // OpenCV decodes a tiled picture a tile at a time and a striped one a strip at a time, each
    // into a buffer of at least four bytes a pixel. A tile may be far larger than its picture (a
    // 16 x 16 picture in one tile of 16384 x 16384 pixels asks for a gigabyte), and a strip of
    // wide samples takes more than the frame's own pixels: each piece is held to what the largest
    // frame takes at four bytes a pixel.
    std::string pieceProblem(std::size_t directory, std::size_t entries, const ImageHeader& header) const {
        const bool tiled = find(directory, entries, 322) || find(directory, entries, 323);
        std::int64_t pieceWidth = header.width, pieceHeight = header.height;
        if (tiled) {
            pieceWidth = tagValue(directory, entries, 322, 0);
            pieceHeight = tagValue(directory, entries, 323, 0);
        } else {
            // OpenCV sizes a strip's buffer by the rows per strip as given, even past the picture's
            // height; only the largest value stands for one strip of the whole picture.
            pieceHeight = tagValue(directory, entries, 278, header.height);
            if (pieceHeight == 0xFFFFFFFF) pieceHeight = header.height;
        }
        if (pieceWidth <= 0) pieceWidth = header.width;
        if (pieceHeight <= 0) pieceHeight = header.height;
        const std::int64_t sampleBytes = (tagValue(directory, entries, 258, 1) + 7) / 8;
        const std::int64_t pixelBytes = std::max<std::int64_t>(
            4, tagValue(directory, entries, 277, 1) * std::max<std::int64_t>(sampleBytes, 1));
        // In floating point: a crafted piece of 2^32 x 2^32 pixels overflows whole numbers.
        const double pieceBytes = static_cast<double>(pieceWidth) * static_cast<double>(pieceHeight) *
                                  static_cast<double>(pixelBytes);
        if (pieceBytes <= static_cast<double>(kMaxFramePixels) * 4) return {};
        return std::string(tiled ? "its tiles" : "its strips") + " of " + std::to_string(pieceWidth) + " x " +
               std::to_string(pieceHeight) + " pixels take more memory than the largest frame taken";
    }
    // The pieces of pixels that the offsets tag and the byte counts tag describe end inside.
    bool dataInside(std::size_t directory, std::size_t entries, std::uint32_t offsetsTag,
                    std::uint32_t countsTag) const {
        const auto offsets = find(directory, entries, offsetsTag),
                   counts = find(directory, entries, countsTag);
        if (!offsets || !counts) return true;
        // Only whole numbers count pieces: a crafted count of another type is not looped over.
        for (std::size_t entry : {*offsets, *counts})
            if (u16(entry + 2) != 3 && u16(entry + 2) != 4) return false;
        const std::size_t pieces = std::min(count(*offsets), count(*counts));
        for (std::size_t i = 0; i < pieces; ++i)
            if (!bytes_.has(static_cast<std::size_t>(value(*offsets, i)),
                            static_cast<std::size_t>(value(*counts, i))))
                return false;
        return true;
    }

    const Bytes& bytes_;
    bool little_;
};

// The RIFF container's first chunk: extended (VP8X), lossless (VP8L) or lossy (VP8).
void readWebp(const Bytes& bytes, ImageHeader& header) {
    if (!bytes.has(0, 30)) {
        header.damage = kCutShort;
        return;
    }
    if (bytes.startsWith(12, "VP8X")) {
        header.width = 1 + static_cast<std::int64_t>(bytes.little24(24));
        header.height = 1 + static_cast<std::int64_t>(bytes.little24(27));
    } else if (bytes.startsWith(12, "VP8L") && bytes.byte(20) == 0x2F) {
        const std::uint32_t bits = bytes.little32(21);
        header.width = (bits & 0x3FFF) + 1;
        header.height = (bits >> 14 & 0x3FFF) + 1;
        // The top three bits are a version that must be 0; the WebP decoder declines any other.
        if (bits >> 29 != 0) header.damage = kDamaged;
    } else if (bytes.startsWith(12, "VP8 ") && bytes.byte(23) == 0x9D && bytes.byte(24) == 0x01 &&
               bytes.byte(25) == 0x2A) {
        header.width = bytes.little16(26) & 0x3FFF;
        header.height = bytes.little16(28) & 0x3FFF;
    } else {
        header.damage = kDamaged;
        return;
    }
    // A first chunk said to run past the end makes OpenCV's WebP decoder decline the bytes and
    // hand them to others that write their complaints on standard error.
    if (!bytes.has(8, bytes.little32(4)) || !bytes.has(20, bytes.little32(16))) header.damage = kCutShort;
}

// OpenCV picks a decoder by the marks it finds, trying its own decoder of the format first. Two
// decoders look for their mark past the start: DICOM's at byte 128 and GDAL's elevation maps at
// byte 140. Bytes the format's decoder declines go on to them, and they allocate whatever their
// own header claims (gigabytes) and write the bytes to temporary files. A picture carrying either
// mark is refused, whatever its own decoder would say.
bool bearsAnotherDecodersMark(const Bytes& bytes) {
    return bytes.startsWith(128, "DICM") || bytes.startsWith(140, "DTED");
}

ImageHeader::Format formatOf(const Bytes& bytes) {
    using Format = ImageHeader::Format;
    if (bytes.startsWith(0, "\x89PNG\r\n\x1a\n")) return Format::png;
    if (bytes.byte(0) == 0xFF && bytes.byte(1) == 0xD8 && bytes.byte(2) == 0xFF) return Format::jpeg;
    if (bytes.startsWith(0, "BM")) return Format::bmp;
    if (bytes.startsWith(0, "II*") && bytes.byte(3) == 0) return Format::tiff;
    if (bytes.startsWith(0, "MM") && bytes.byte(2) == 0 && bytes.byte(3) == '*') return Format::tiff;
    if (bytes.startsWith(0, "RIFF") && bytes.startsWith(8, "WEBP")) return Format::webp;
    if (bytes.startsWith(0, "GIF87a") || bytes.startsWith(0, "GIF89a")) return Format::gif;
    return Format::unknown;
}

}  // namespace

ImageHeader ImageHeader::read(const std::uint8_t* data, std::size_t count) {
    const Bytes bytes(data, data ? count : 0);
    ImageHeader header;
    header.format = formatOf(bytes);
    switch (header.format) {
        case Format::png: readPng(bytes, header); break;
        case Format::jpeg: readJpeg(bytes, header); break;
        case Format::bmp: readBmp(bytes, header); break;
        case Format::tiff: TiffDirectory(bytes).read(header); break;
        case Format::webp: readWebp(bytes, header); break;
        case Format::gif:
            header.width = bytes.little16(6);
            header.height = bytes.little16(8);
            if (!bytes.has(0, 10)) header.damage = kCutShort;
            break;
        case Format::unknown: break;
    }
    if (header.isStillPicture() && header.damage.empty() && bearsAnotherDecodersMark(bytes))
        header.damage = kOtherFormatsMark;
    return header;
}

bool ImageHeader::isStillPicture() const { return format != Format::unknown && format != Format::gif; }

}  // namespace orvid
