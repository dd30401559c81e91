#pragma once
#include <vector>

#include "platform/text/TesseractLayout.h"

// Groups the lines of Tesseract's layout into text blocks as a phone's recognizer gives them:
// paragraphs of adjacent lines of one text.
namespace orvid::tesseract_layout {

// Lines are first parted at gaps wide for their words and split at gaps wide for the line, and
// a line the layout cut where a tilted row climbs is joined again. Then a line continues the
// block of the line right above it when the two are of about the same height, lie at the
// block's usual line spacing (and never further apart than about two line heights) and start at
// the same left edge or overlap horizontally. Texts printed apart (columns, a label far from its
// value, a heading over a paragraph) keep blocks of their own. The page's tilt, read from the
// lines' words, is taken out of the vertical distances. Blocks come in the order of their first
// line in the layout; a block's lines go from top to bottom.
std::vector<RecognizedBlock> buildBlocks(const std::vector<WordBlock>& blocks, double wideGap);

}  // namespace orvid::tesseract_layout
