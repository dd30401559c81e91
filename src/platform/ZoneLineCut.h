#pragma once
#include <vector>

#include "platform/TesseractLayout.h"

namespace orvid::tesseract_layout {

// The layout's lines with a zone line freed from print it was joined with. A zone's first line
// printed right under the holder's picture, a signature or other text is found by the layout as
// one line with that print's lower edge: as long as a zone line but clearly taller (a picture's
// edge may add only half a line). Such a line, lying just above the zone's other lines, is cut to
// its lowest part, one zone line tall (the height of the zone's other lines). Lines are returned
// in their order; nothing changes without two zone-like lines to measure the zone by.
std::vector<WordLine> withJoinedZoneLinesCut(std::vector<WordLine> lines);

}  // namespace orvid::tesseract_layout
