#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace orvid {

// What an encoded picture's own header says about it, read without decoding a pixel: its format,
// its size and, where a format shows its end, whether the bytes are whole. Enough to refuse a
// crafted or cut-short file before a decoder allocates for it or complains on standard error.
struct ImageHeader {
    enum class Format { unknown, png, jpeg, bmp, tiff, webp, gif };

    Format format = Format::unknown;
    // As the header gives them; 0 when it does not say.
    std::int64_t width = 0;
    std::int64_t height = 0;
    // Empty when nothing is seen wrong; otherwise one phrase for the user ("it is cut short").
    std::string damage;

    // The header of the encoded bytes. Give the whole file: a cut is seen at its end (a PNG
    // without its closing chunk, a JPEG without its end marker, a BMP shorter than its rows).
    static ImageHeader read(const std::uint8_t* bytes, std::size_t count);

    // Whether the format is one of the still pictures the library decodes. A GIF is not: it is
    // played as a video.
    bool isStillPicture() const;
};

}  // namespace orvid
