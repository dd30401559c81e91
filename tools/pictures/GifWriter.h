#pragma once
#include <QImage>
#include <QRgb>
#include <cstdint>
#include <vector>

namespace orvid::pictures {

// One frame of an animation: a full-canvas picture and how long it stays, in hundredths of a
// second.
struct GifFrame {
    QImage image;
    int delayCentiseconds = 10;
};

// Encodes frames of one size as a looping GIF with a fixed palette. Every pixel takes the nearest
// palette colour; pixels less than half opaque become transparent. Each frame replaces the one
// before it whole (its area is cleared after it was shown).
std::vector<std::uint8_t> encodeGif(const std::vector<GifFrame>& frames, const std::vector<QRgb>& palette);

// The palette of the given colours and, for every pair of them, three shades between the two,
// so antialiased edges keep their softness.
std::vector<QRgb> paletteWithBlends(const std::vector<QRgb>& colours);

}  // namespace orvid::pictures
