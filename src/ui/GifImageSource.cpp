/*
 * Decodes a whole GIF held in memory through giflib and composites every frame into a full-canvas
 * picture once, when the source is created. create feeds the bytes to giflib through a memory
 * cursor and refuses empty or oversized canvases. It then walks the frames in order over one
 * shared canvas. For each frame, the graphics control block supplies the transparent index,
 * disposal mode and delay; the frame is drawn, a copy of the canvas is stored, and the disposal
 * mode then clears the frame's area or restores the canvas as it was before. The accessors only
 * read the stored frames.
 */
#include "ui/GifImageSource.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace orvid {

namespace {

// Canvases beyond this many pixels are refused: a forged header must not make every frame a
// multi-gigabyte bitmap.
constexpr long long maxCanvasPixels = 4096LL * 4096LL;

// A cursor over the caller's bytes; giflib reads through it only while create runs, during
// DGifOpen and DGifSlurp.
struct MemoryReader {
    const std::vector<std::uint8_t>* bytes;
    std::size_t position = 0;
};

// giflib's input callback copies at most `length` bytes from the cursor, and fewer at the end of
// the data; for example, 10 bytes left and 64 asked gives 10. A negative length reads nothing.
int readFromMemory(GifFileType* gif, GifByteType* buffer, int length) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const std::size_t left = reader->bytes->size() - reader->position;
    const std::size_t count = std::min(left, static_cast<std::size_t>(std::max(length, 0)));
    if (count > 0) std::memcpy(buffer, reader->bytes->data() + reader->position, count);
    reader->position += count;
    return static_cast<int>(count);
}

// Closes the giflib file on every return path that holds a handle; the close error is not
// examined.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

struct FrameControl {
    int disposal = DISPOSAL_UNSPECIFIED;
    int transparentColor = NO_TRANSPARENT_COLOR;
    std::optional<double> delayTime;
};

// When the control block is missing or unreadable, the defaults hold: unspecified disposal, no
// transparent colour, no delay. DelayTime is in hundredths, so 7 becomes 0.07 seconds.
FrameControl frameControl(GifFileType* gif, int index) {
    GraphicsControlBlock block{};
    if (DGifSavedExtensionToGCB(gif, index, &block) != GIF_OK) return {};
    return {block.DisposalMode, block.TransparentColor, block.DelayTime / 100.0};
}

// Draws the frame's opaque pixels onto the canvas, clipped to it (DGifSlurp hands interlaced
// frames back in row order). False when the frame has no
// colour table to draw with.
bool drawFrame(const GifFileType* gif, const SavedImage& frame, int transparentColor, QImage& canvas) {
    // A frame's local colour table takes precedence over the global one.
    const ColorMapObject* colours = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
    if (!colours || !colours->Colors || !frame.RasterBits) return false;
    const GifImageDesc& area = frame.ImageDesc;
    for (int row = 0; row < area.Height; ++row) {
        const int y = area.Top + row;
        if (y < 0 || y >= canvas.height()) continue;
        auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        // Each row in RasterBits is Width bytes, one colour index per pixel.
        const GifByteType* source = frame.RasterBits + static_cast<std::size_t>(row) * area.Width;
        for (int column = 0; column < area.Width; ++column) {
            const int x = area.Left + column;
            const int index = source[column];
            // Transparent indices, and indices past the table (255 with a 16-colour table, say),
            // leave the canvas pixel as it was.
            if (x < 0 || x >= canvas.width() || index == transparentColor || index >= colours->ColorCount)
                continue;
            const GifColorType& colour = colours->Colors[index];
            line[x] = qRgba(colour.Red, colour.Green, colour.Blue, 255);
        }
    }
    return true;
}

// Sets the frame's rectangle, clipped to the canvas, to fully transparent.
void clearArea(const GifImageDesc& area, QImage& canvas) {
    const int top = std::max(area.Top, 0);
    const int bottom = std::min(area.Top + area.Height, canvas.height());
    const int left = std::max(area.Left, 0);
    const int right = std::min(area.Left + area.Width, canvas.width());
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        // std::max keeps the range empty rather than reversed when the area lies entirely off the
        // canvas horizontally.
        std::fill(line + left, line + std::max(left, right), qRgba(0, 0, 0, 0));
    }
}

// DGifOpen reads the header and DGifSlurp reads every frame into memory; the result is null when
// either fails.
GifHandle openGif(MemoryReader& reader) {
    int error = 0;
    GifHandle gif(DGifOpen(&reader, readFromMemory, &error));
    if (!gif || DGifSlurp(gif.get()) != GIF_OK) return nullptr;
    return gif;
}

}  // namespace

std::optional<GifImageSource> GifImageSource::create(const std::vector<std::uint8_t>& bytes) {
    MemoryReader reader{&bytes};
    const GifHandle gif = openGif(reader);
    if (!gif) return std::nullopt;
    // The product is taken in long long so large dimensions cannot overflow int: 4096 x 4096
    // passes, 4097 x 4096 fails, and a zero side gives 0 and is refused.
    const long long pixels = static_cast<long long>(gif->SWidth) * gif->SHeight;
    if (pixels <= 0 || pixels > maxCanvasPixels) return std::nullopt;

    QImage canvas(gif->SWidth, gif->SHeight, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    std::vector<Frame> frames;
    frames.reserve(static_cast<std::size_t>(std::max(gif->ImageCount, 0)));
    for (int index = 0; index < gif->ImageCount; ++index) {
        const SavedImage& saved = gif->SavedImages[index];
        const FrameControl control = frameControl(gif.get(), index);
        // The snapshot is taken before drawing, and only when the frame's disposal will need it.
        const QImage before = control.disposal == DISPOSE_PREVIOUS ? canvas.copy() : QImage();
        Frame frame{std::nullopt, control.delayTime};
        // A frame that cannot be drawn keeps its delay but no image, and leaves the canvas
        // unchanged.
        if (drawFrame(gif.get(), saved, control.transparentColor, canvas)) frame.image = canvas.copy();
        frames.push_back(std::move(frame));
        // Disposal runs after the copy, so it shapes only the frames that follow.
        if (control.disposal == DISPOSE_BACKGROUND) clearArea(saved.ImageDesc, canvas);
        if (control.disposal == DISPOSE_PREVIOUS) canvas = before;
    }
    return GifImageSource(std::move(frames));
}

std::optional<QImage> GifImageSource::imageAtIndex(int index) const {
    if (index < 0 || index >= count()) return std::nullopt;
    return frames_[static_cast<std::size_t>(index)].image;
}

std::optional<double> GifImageSource::delayTimeAtIndex(int index) const {
    if (index < 0 || index >= count()) return std::nullopt;
    return frames_[static_cast<std::size_t>(index)].delayTime;
}

}  // namespace orvid
