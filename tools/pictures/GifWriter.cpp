/*
 * Turns a list of same-sized frames into the bytes of a looping GIF89 animation kept in memory.
 * encodeGif opens a giflib encoder whose output flows through writeToVector into a local vector.
 * It then writes one global colour table from makeColourMap, the loop extension, and for each
 * frame a graphics control block plus rows of palette indices. Index 0 is reserved for
 * transparency throughout: both the colour map and the lookup table given to nearestColour place
 * the caller's palette from index 1 on, so an index means the same colour in both.
 */
#include "GifWriter.h"

#include <gif_lib.h>

#include <limits>
#include <stdexcept>

namespace orvid::pictures {

namespace {

// Index 0 of every table is transparent, and a pixel that is at least half opaque never maps to
// it.
constexpr int transparentIndex = 0;

// Output callback for giflib: appends each chunk to the vector that EGifOpen stored as UserData,
// and returns the full length so giflib counts every byte as written.
int writeToVector(GifFileType* gif, const GifByteType* data, int length) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    bytes->insert(bytes->end(), data, data + length);
    return length;
}

// Uses squared RGB distance to each entry from index 1 on; because the comparison is strictly
// less-than, ties go to the lowest index, so of duplicate colours the first is used.
int nearestColour(QRgb pixel, const std::vector<QRgb>& palette) {
    if (qAlpha(pixel) < 128) return transparentIndex;
    int best = 1;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t index = 1; index < palette.size(); ++index) {
        const int red = qRed(pixel) - qRed(palette[index]);
        const int green = qGreen(pixel) - qGreen(palette[index]);
        const int blue = qBlue(pixel) - qBlue(palette[index]);
        const int distance = red * red + green * green + blue * blue;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(index);
        }
    }
    return best;
}

// The colour table: the transparent slot first, then the palette, padded to a power of two.
ColorMapObject* makeColourMap(const std::vector<QRgb>& palette) {
    // Smallest power of two, at least 2, that holds the palette plus the transparent slot. For
    // example, 117 colours need 118 slots, giving 128; 255 colours fill 256 exactly, and 256
    // colours throw.
    int size = 2;
    while (size < static_cast<int>(palette.size()) + 1) size *= 2;
    if (size > 256) throw std::runtime_error("more than 255 colours");
    std::vector<GifColorType> colours(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (std::size_t index = 0; index < palette.size(); ++index)
        colours[index + 1] = GifColorType{static_cast<GifByteType>(qRed(palette[index])),
                                          static_cast<GifByteType>(qGreen(palette[index])),
                                          static_cast<GifByteType>(qBlue(palette[index]))};
    return GifMakeMapObject(size, colours.data());
}

void check(int result, const char* step) {
    if (result != GIF_OK) throw std::runtime_error(std::string("GIF encoding failed at ") + step);
}

// Netscape application extension: sub-block id 1 followed by a little-endian loop count of 0,
// which players read as loop forever.
void putLoopForever(GifFileType* gif) {
    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType loopForever[] = {1, 0, 0};
    check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), "loop");
    check(EGifPutExtensionBlock(gif, sizeof application, application), "loop");
    check(EGifPutExtensionBlock(gif, sizeof loopForever, loopForever), "loop");
    check(EGifPutExtensionTrailer(gif), "loop");
}

void putFrame(GifFileType* gif, const GifFrame& frame, const std::vector<QRgb>& palette) {
    GraphicsControlBlock control{};
    // Clearing each frame's area after it is shown means a later frame's transparent pixels show
    // nothing of the frame before.
    control.DisposalMode = DISPOSE_BACKGROUND;
    control.UserInputFlag = false;
    control.DelayTime = frame.delayCentiseconds;
    control.TransparentColor = transparentIndex;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension), "control");

    // Converting to ARGB32 makes each scan line an array of QRgb with straight alpha, whatever
    // format the frame was drawn in.
    const QImage image = frame.image.convertToFormat(QImage::Format_ARGB32);
    // No local colour map is given, so the rows use the global table, whose indices match the
    // lookup table built in encodeGif.
    check(EGifPutImageDesc(gif, 0, 0, image.width(), image.height(), false, nullptr), "frame");
    std::vector<GifPixelType> row(static_cast<std::size_t>(image.width()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[static_cast<std::size_t>(x)] = static_cast<GifPixelType>(nearestColour(pixels[x], palette));
        check(EGifPutLine(gif, row.data(), image.width()), "row");
    }
}

}  // namespace

std::vector<std::uint8_t> encodeGif(const std::vector<GifFrame>& frames, const std::vector<QRgb>& palette) {
    if (frames.empty()) throw std::runtime_error("no frame to encode");
    // Lookup table for nearestColour: a transparent entry at index 0, then the palette, matching
    // the colour map's layout.
    std::vector<QRgb> table{qRgba(0, 0, 0, 0)};
    table.insert(table.end(), palette.begin(), palette.end());

    std::vector<std::uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, writeToVector, &error);
    if (!gif) throw std::runtime_error("cannot start a GIF");
    // GIF89 is required for the graphics control and application extensions written below.
    EGifSetGifVersion(gif, true);
    ColorMapObject* colours = makeColourMap(palette);
    try {
        const QSize size = frames.front().image.size();
        // The canvas takes the first frame's size, with 8-bit colour resolution and the
        // transparent slot as background.
        check(EGifPutScreenDesc(gif, size.width(), size.height(), 8, transparentIndex, colours), "screen");
        putLoopForever(gif);
        for (const GifFrame& frame : frames) putFrame(gif, frame, table);
    } catch (...) {
        EGifCloseFile(gif, &error);
        GifFreeMapObject(colours);
        throw;
    }
    // Closing flushes the last bytes through writeToVector; its result is checked only after the
    // colour map is freed, so the map is released either way.
    const int closed = EGifCloseFile(gif, &error);
    GifFreeMapObject(colours);
    check(closed, "end");
    return bytes;
}

std::vector<QRgb> paletteWithBlends(const std::vector<QRgb>& colours) {
    std::vector<QRgb> palette = colours;
    // Moves a quarter step at a time toward the second colour, truncating toward zero: from 0 to
    // 255 gives 63, 127 and 191.
    const auto mix = [](int from, int to, int quarter) { return from + (to - from) * quarter / 4; };
    // n colours grow to n + 3n(n-1)/2; for example, 9 colours become 117.
    for (std::size_t first = 0; first < colours.size(); ++first)
        for (std::size_t second = first + 1; second < colours.size(); ++second)
            for (int quarter = 1; quarter <= 3; ++quarter) {
                const QRgb a = colours[first];
                const QRgb b = colours[second];
                palette.push_back(qRgb(mix(qRed(a), qRed(b), quarter), mix(qGreen(a), qGreen(b), quarter),
                                       mix(qBlue(a), qBlue(b), quarter)));
            }
    return palette;
}

}  // namespace orvid::pictures
