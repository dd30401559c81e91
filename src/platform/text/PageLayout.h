#pragma once
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "platform/image/Rect.h"
#include "platform/text/TesseractLayout.h"

// A frame's page layout as the general model reads it: its lines, and on each line the pieces the
// model reads at once, which the instances of a pool can read side by side.
namespace orvid::page_layout {

// A line of the layout: its box, its slope and the block of the layout it stands in.
struct Line {
    Rect box;
    double angle = 0;  // the baseline's slope in radians
    std::size_t block = 0;
};

// Words of like size standing close together on one line, which the model reads as one: a label
// and the value twice its size beside it are two pieces.
struct Piece {
    Rect words;            // the box of its words
    Rect area;             // the part of the frame it is read from
    std::size_t line = 0;  // its line, in the layout's lines
};

struct Page {
    std::vector<Line> lines;    // in the layout's reading order
    std::vector<Piece> pieces;  // in reading order, each line's together
};

struct Point {
    double x = 0;
    double y = 0;
};

// How a line stands: its baseline's height at the middle of a piece, and the line's depth below the
// baseline (descenders, negative) and height above its descenders (rowHeight), in pixels.
struct LineBand {
    double baselineY = 0;
    double rowHeight = 0;
    double descenders = 0;
};

// A word of the layout, and its line's baseline under it (from the word's left end to its right).
struct LaidOutWord {
    Rect box;
    std::optional<std::pair<Point, Point>> baseline;
};

// The pieces of one line (its words given left to right, rowHeight and descenders as in LineBand):
// its words joined while each stands at most a quarter taller than the line, all together too, and
// at most two line heights after the one before; a word taller than that is a piece of its own.
std::vector<Piece> piecesOf(const std::vector<LaidOutWord>& words, std::size_t line, double rowHeight,
                            double descenders, int frameWidth, int frameHeight);

// Where a piece is read from: its words' box reaching over its line's band, from the descenders'
// depth to the ascenders' height (a short word like "le" has neither), with a margin of four
// pixels, inside the frame. Nothing when that leaves too little to read.
std::optional<Rect> readingArea(const Rect& words, const std::optional<LineBand>& band, int frameWidth,
                                int frameHeight);

// A word's box as read in a piece's area, put back into the frame. Read alone, a line's words
// come back as high as the area and their outer ends placed less closely than the layout's box of
// the piece's words: the box is kept within that one.
Rect wordBoxInFrame(const Rect& readInArea, const Piece& piece);

// The given pieces in the order to share them out on a pool: the longest for its height first, so
// that the readers are not left waiting at the end on one long line.
std::vector<std::size_t> longestFirst(const std::vector<Piece>& pieces, std::vector<std::size_t> which);

// The lines read (one per layout line, each with its words) in the layout's blocks; lines without
// words are left out, and so are blocks left empty.
std::vector<tesseract_layout::WordBlock> blocksOf(const Page& page,
                                                  std::vector<tesseract_layout::WordLine> lines);

}  // namespace orvid::page_layout
