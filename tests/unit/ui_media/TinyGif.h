#pragma once
#include <gif_lib.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace orvid::test {

// One frame of a hand-made GIF: a rectangle of palette indices and its graphics control block
// (none writes the frame without one).
struct TinyFrame {
    int left = 0;
    int top = 0;
    int width = 1;
    int height = 1;
    std::vector<std::uint8_t> indices{1};
    std::optional<int> delayCentiseconds = 10;
    int disposal = DISPOSAL_UNSPECIFIED;
    int transparentIndex = NO_TRANSPARENT_COLOR;
    bool ownPalette = false;  // a frame palette, for files without a global one
};

// The palette of every tiny GIF: 0 black, 1 red, 2 green, 3 blue.
inline ColorMapObject* tinyPalette() {
    GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    return GifMakeMapObject(4, colours);
}

// Writes a GIF with giflib's encoder, byte for byte what the frames say.
inline std::vector<std::uint8_t> tinyGif(int width, int height, const std::vector<TinyFrame>& frames,
                                         bool globalPalette = true) {
    std::vector<std::uint8_t> bytes;
    const auto write = [](GifFileType* gif, const GifByteType* data, int length) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
        out->insert(out->end(), data, data + length);
        return length;
    };
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, write, &error);
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = globalPalette ? tinyPalette() : nullptr;
    bool ok = EGifPutScreenDesc(gif, width, height, 2, 0, global) == GIF_OK;
    for (const TinyFrame& frame : frames) {
        if (frame.delayCentiseconds) {
            GraphicsControlBlock control{frame.disposal, false, *frame.delayCentiseconds,
                                         frame.transparentIndex};
            GifByteType extension[4];
            const auto length = static_cast<int>(EGifGCBToExtension(&control, extension));
            ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, length, extension) == GIF_OK;
        }
        ColorMapObject* own = frame.ownPalette ? tinyPalette() : nullptr;
        ok = ok &&
             EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, false, own) == GIF_OK;
        std::vector<GifPixelType> pixels(frame.indices.begin(), frame.indices.end());
        for (int row = 0; row < frame.height && ok; ++row)
            ok = EGifPutLine(gif, pixels.data() + static_cast<std::size_t>(row) * frame.width, frame.width) ==
                 GIF_OK;
        if (own) GifFreeMapObject(own);
    }
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    if (global) GifFreeMapObject(global);
    if (!ok) throw std::runtime_error("tiny GIF could not be written");
    return bytes;
}

// The same file with frame `frameIndex`'s own palette taken out: in a file without a global
// palette that frame has no colours (giflib's encoder refuses to write one).
inline std::vector<std::uint8_t> withoutFramePalette(std::vector<std::uint8_t> bytes, int frameIndex) {
    const auto skipSubBlocks = [&bytes](std::size_t at) {
        while (at < bytes.size() && bytes[at] != 0) at += bytes[at] + 1u;
        return at + 1;
    };
    std::size_t at = 13;  // header and screen descriptor, no global palette
    for (int frame = 0; at < bytes.size() && bytes[at] != 0x3B;) {
        if (bytes[at] == 0x21) {
            at = skipSubBlocks(at + 2);
            continue;
        }
        const std::size_t packed = at + 9;
        const std::size_t tableSize = (bytes[packed] & 0x80) ? 3u << ((bytes[packed] & 0x07) + 1) : 0;
        if (frame++ == frameIndex) {
            bytes[packed] &= 0x78;
            bytes.erase(bytes.begin() + static_cast<long>(packed + 1),
                        bytes.begin() + static_cast<long>(packed + 1 + tableSize));
            return bytes;
        }
        at = skipSubBlocks(packed + 1 + tableSize + 1);
    }
    throw std::runtime_error("no such frame");
}

// A full-canvas frame of one palette colour.
inline TinyFrame solidFrame(int width, int height, std::uint8_t index, std::optional<int> delay) {
    TinyFrame frame;
    frame.width = width;
    frame.height = height;
    frame.indices.assign(static_cast<std::size_t>(width) * height, index);
    frame.delayCentiseconds = delay;
    return frame;
}

}  // namespace orvid::test
