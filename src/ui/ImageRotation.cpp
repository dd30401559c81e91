/*
 * Turns images about their centre in one of two ways. rotate first checks whether the angle lies
 * within a tiny tolerance of a whole number of quarter turns; if so, turnByQuarters moves 32-bit
 * pixels to their new places, otherwise drawTurned paints the image with Qt onto a transparent
 * canvas the size of the turned bounding box. Both paths first widen the source to BGRA through
 * bgraPixels, so every result has 4 channels. cropImage refuses non-finite rectangles before
 * handing them to Image::crop.
 */
#include "ui/ImageRotation.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

#include <QImage>
#include <QPainter>

// Qt's ARGB32 is a native 32-bit word, so its bytes are in B, G, R, A order only on little-endian
// machines.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "BGRA bytes are read as QImage::Format_ARGB32");

namespace orvid {
namespace {

// Farther than this from a whole number of quarter turns, an angle is drawn, not moved; the
// single-precision quarter turn is about 4e-8 from the exact one.
constexpr double kQuarterTurnTolerance = 1e-6;

// A one-channel source becomes grey with full alpha, and a three-channel source gets alpha 255.
std::vector<std::uint8_t> bgraPixels(const Image& image) {
    const std::size_t count = static_cast<std::size_t>(image.width()) * image.height();
    std::vector<std::uint8_t> bgra(count * 4);
    const std::uint8_t* source = image.data();
    const int channels = image.channels();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = source + i * channels;
        std::uint8_t* q = &bgra[i * 4];
        if (channels == 1) {
            q[0] = q[1] = q[2] = p[0];
            q[3] = 255;
        } else {
            q[0] = p[0], q[1] = p[1], q[2] = p[2];
            q[3] = channels == 4 ? p[3] : 255;
        }
    }
    return bgra;
}

// Whole clockwise quarter turns (0 to 3): every pixel lands on exactly one pixel.
Image turnByQuarters(const Image& image, int quarters) {
    const int w = image.width(), h = image.height();
    const bool swapped = quarters % 2 != 0;
    const int outWidth = swapped ? h : w, outHeight = swapped ? w : h;
    const std::vector<std::uint8_t> bytes = bgraPixels(image);
    // The pixels are copied into 32-bit words so each one moves as a single value.
    std::vector<std::uint32_t> source(bytes.size() / 4), turned(bytes.size() / 4);
    std::memcpy(source.data(), bytes.data(), bytes.size());
    for (int y = 0; y < outHeight; ++y) {
        std::uint32_t* row = &turned[static_cast<std::size_t>(y) * outWidth];
        for (int x = 0; x < outWidth; ++x) {
            int sx = x, sy = y;
            // Worked example: for a 3 x 2 source turned one quarter, the output is 2 x 3, and
            // output (0,0) reads source (0,1), so the bottom-left pixel moves to the top-left.
            if (quarters == 1) sx = y, sy = h - 1 - x;  // former top edge on the right
            else if (quarters == 2) sx = w - 1 - x, sy = h - 1 - y;
            else if (quarters == 3) sx = w - 1 - y, sy = x;  // former top edge on the left
            row[x] = source[static_cast<std::size_t>(sy) * w + sx];
        }
    }
    std::vector<std::uint8_t> pixels(bytes.size());
    std::memcpy(pixels.data(), turned.data(), pixels.size());
    return Image(outWidth, outHeight, 4, std::move(pixels));
}

Image drawTurned(const Image& image, double angle, int outWidth, int outHeight) {
    std::vector<std::uint8_t> source = bgraPixels(image);
    // The QImage wraps `source` without copying, so `source` must outlive the painting, which ends
    // within this scope.
    const QImage picture(source.data(), image.width(), image.height(), image.width() * 4,
                         QImage::Format_ARGB32);
    QImage canvas(outWidth, outHeight, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // Moving the origin to the canvas centre before rotating puts the image centre on the
        // canvas centre; Qt rotates in degrees, clockwise on screen.
        painter.translate(outWidth / 2.0, outHeight / 2.0);
        painter.rotate(angle * 180 / std::numbers::pi);
        painter.drawImage(QRectF(-image.width() / 2.0, -image.height() / 2.0, image.width(), image.height()),
                          picture);
    }
    // Painting happens in premultiplied form; converting back to straight alpha before copying
    // keeps the output bytes unpremultiplied.
    const QImage straight = canvas.convertToFormat(QImage::Format_ARGB32);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(outWidth) * outHeight * 4);
    const std::size_t rowBytes = static_cast<std::size_t>(outWidth) * 4;
    for (int y = 0; y < outHeight; ++y)
        std::memcpy(&pixels[y * rowBytes], straight.constScanLine(y), rowBytes);
    return Image(outWidth, outHeight, 4, std::move(pixels));
}

}  // namespace

Image rotate(const Image& image, float radians) {
    const double angle = radians;
    if (image.empty() || !std::isfinite(angle)) return {};

    // Worked example: single-precision pi is 3.14159274, which divided by a quarter turn rounds to
    // 2; the remaining difference of about 8.7e-8 is under the tolerance, so the image gets an
    // exact half turn.
    const double quarterTurns = std::round(angle / (std::numbers::pi / 2));
    if (std::fabs(angle - quarterTurns * std::numbers::pi / 2) < kQuarterTurnTolerance) {
        // Double fmod maps negative counts into 0 to 3: -1 quarter becomes -1 + 4 = 3.
        const int quarters = static_cast<int>(std::fmod(std::fmod(quarterTurns, 4) + 4, 4));
        return turnByQuarters(image, quarters);
    }

    const double c = std::fabs(std::cos(angle)), s = std::fabs(std::sin(angle));
    // Worked example: 100 x 50 at 30 degrees gives 86.6 + 25 = 111.6, rounded down to 111 wide,
    // and 50 + 43.3 = 93.3, rounded down to 93 high.
    const double boxWidth = std::floor(image.width() * c + image.height() * s);
    const double boxHeight = std::floor(image.width() * s + image.height() * c);
    // Rounding down can leave 0 for tiny sources, and that case returns an empty image.
    if (boxWidth < 1 || boxHeight < 1) return {};
    return drawTurned(image, angle, static_cast<int>(boxWidth), static_cast<int>(boxHeight));
}

Image cropImage(const Image& image, const Rect& cropRect) {
    if (!std::isfinite(cropRect.x) || !std::isfinite(cropRect.y) || !std::isfinite(cropRect.width) ||
        !std::isfinite(cropRect.height))
        return {};
    return image.crop(cropRect);
}

}  // namespace orvid
