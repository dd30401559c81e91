#pragma once
#include <vector>

#include "platform/image/Rect.h"
#include "platform/text/TesseractLayout.h"
#include "platform/text/TesseractReading.h"

// Where a zone stands in a frame it fills little of: its lines are long thin bands of ink stacked
// one above the other, whatever surrounds the document.

namespace orvid::tesseract_reading {

struct ZoneArea {
    Rect box;           // the zone's lines with a margin of paper about them, inside the frame
    double lineHeight;  // the thickest of its lines' bands
};

// The areas of the stacks of long bands that may be a zone, the lowest first, at most
// mostZoneAreas of them. A band reaching across the whole frame is the edge of something filmed
// (a table, a band of black), not print.
std::vector<ZoneArea> zoneAreas(const std::vector<layout::WordLine>& bands, double frameWidth,
                                double frameHeight);

constexpr std::size_t mostZoneAreas = 2;

}  // namespace orvid::tesseract_reading
