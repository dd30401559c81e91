#pragma once
// Renders test pictures with real fonts (Qt, offscreen): a card-like camera frame and plain pages
// of text, with the box each printed text covers.
#include <string>
#include <vector>

#include "platform/image/Image.h"
#include "platform/image/Rect.h"

namespace orvid::testing {

struct PrintedText {
    enum class Font { Sans, Zone };  // DejaVu Sans, or OCR-B for machine-readable zones
    std::string text;
    Font font = Font::Sans;
    double pixelSize = 22;
    double x = 0;
    double baseline = 0;
    Rect box;                    // filled by the renderer: the glyphs' tight box in the picture
    unsigned colour = 0x191923;  // 0xRRGGBB: dark print unless told
};

struct Picture {
    Image image;
    std::vector<PrintedText> texts;

    const PrintedText& printed(const std::string& text) const;
};

// Dark text on a light page of the given size.
Picture renderPage(int width, int height, std::vector<PrintedText> texts);

// A camera frame showing an identity card on a table: title lines, a photo, names, a birth
// line, a number and an expiry label printed far apart on one row, a short "Sexe M" at the
// card's right edge and a three-line machine-readable zone in the lower half. Laid out for
// 1280 pixels across and scaled to the given width.
Picture renderCardFrame(int width, int height);

// The picture centred on a black frame of the given size (at least as large), as a phone held
// upright films a card across it; the printed boxes follow it.
Picture centredOnBlack(const Picture& picture, int width, int height);

// The picture under a light that fades from its top-left corner to a deep shadow on the right
// (a third of the light), with a little sensor noise (fixed seed).
Image inShadow(const Image& picture);

// The three zone lines of renderCardFrame.
const std::vector<std::string>& cardZoneLines();

}  // namespace orvid::testing
