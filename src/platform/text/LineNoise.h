#pragma once
#include "platform/text/TesseractLayout.h"

// What the print of a card adds to its lines that is no text.
namespace orvid::tesseract_layout {

// The card's edge or a frame line beside the text is read as a stroke at the line's start or end
// ("| DUPONT"): a lone "|" (or "¦", "!", "[", "]") word there is dropped, and so is a stroke
// glued to the first or last word. A lone "l", "I" or "1" there is dropped only when its box is
// clearly taller than the line's letters: an edge, not a letter. A line of nothing but strokes
// is left as it is (others judge it).
void dropEdgeStrokes(WordLine& line);

// A line of one word boxed like one glyph (a sex letter alone, "F"): read as a line, the glyph is
// often taken for two ("Ld"); it is read again as one character.
bool isLoneGlyph(const WordLine& line);

// True when a lone glyph read again as one character (text and confidence, 0..100) should replace
// the first reading: one letter or digit, read surely.
bool betterGlyphReading(const std::string& again, float againConfidence);

}  // namespace orvid::tesseract_layout
