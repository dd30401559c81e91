#pragma once
#include <vector>

#include "platform/TesseractLayout.h"

// Groups the lines of Tesseract's layout into text blocks as a phone's recognizer gives them.
namespace orvid::tesseract_layout {

// The blocks with their lines split at wide gaps. In a block where a line was split, the parts
// are regrouped into columns (a part continues the block of the part above it that it overlaps
// horizontally), so texts printed apart do not share a block.
std::vector<RecognizedBlock> buildBlocks(const std::vector<WordBlock>& blocks, double wideGap);

}  // namespace orvid::tesseract_layout
