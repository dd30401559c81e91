#pragma once
#include <utility>
#include <vector>

#include "platform/text/TesseractLayout.h"

namespace orvid::tesseract_layout {

// The layout's lines with a zone line freed from print it was joined with. A zone's first line
// printed right under the holder's picture, a signature or other text is found by the layout as
// one line with that print's lower edge: as long as a zone line but clearly taller (a picture's
// edge may add only half a line). Such a line, lying just above the zone's other lines, is cut to
// its lowest part, one zone line tall (the height of the zone's other lines). Lines are returned
// in their order; nothing changes without two zone-like lines to measure the zone by.
std::vector<WordLine> withJoinedZoneLinesCut(std::vector<WordLine> lines);

// The rows of a zone line's reading crop (rows [crop.first, crop.second) of a strip whose ink per
// row is given) that are the line's own: its band of ink (band) and the rows around it up to the
// first row without ink on each side. Beyond such a gap, print standing above or below the line
// (a picture's lower edge, a signature) is not the line's; the zone model reads characters into
// it ("PT2" for "BEL"). A side without a gap, or without ink beyond its gap, keeps all its rows.
std::pair<int, int> zoneLineOwnRows(const std::vector<double>& rowInk, std::pair<int, int> band,
                                    std::pair<int, int> crop);

}  // namespace orvid::tesseract_layout
