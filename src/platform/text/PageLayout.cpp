/*
 * Splits each layout line into pieces read on their own and maps what is read back into the frame.
 * piecesOf groups neighbouring words of like height; pieceOf gives each group a baseline height
 * interpolated between its end words' baselines, and readingArea turns that into a clipped area,
 * pieces with too small an area being dropped. The remaining functions place read boxes, order
 * pieces for a pool and regroup read lines into blocks.
 */
#include "platform/text/PageLayout.h"

#include <algorithm>

namespace orvid::page_layout {

std::optional<Rect> readingArea(const Rect& words, const std::optional<LineBand>& band, int frameWidth,
                                int frameHeight) {
    // The model is given what it reads on the whole page: the words over the line's band, and a
    // few pixels of what lies about them.
    constexpr double margin = 4;
    constexpr double leastSide = 2;
    Rect box = words.standardized();
    if (band) {
        // descenders is negative: baseline 100, rowHeight 30 and descenders -6 give a band from 76
        // to 106. The box only grows to cover it, and its horizontal extent is kept.
        const double top = std::min(box.minY(), band->baselineY - (band->rowHeight + band->descenders));
        const double bottom = std::max(box.maxY(), band->baselineY - band->descenders);
        box = {box.x, top, box.width, bottom - top};
    }
    const auto area = Rect{box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin}
                          .integral()
                          .intersection(Rect{0, 0, double(frameWidth), double(frameHeight)});
    if (!area || area->width < leastSide || area->height < leastSide) return std::nullopt;
    return area;
}

namespace {

// The piece of the given words (first to last, inclusive), read over their line's band.
std::optional<Piece> pieceOf(const std::vector<LaidOutWord>& words, std::size_t first, std::size_t last,
                             std::size_t line, double rowHeight, double descenders, int frameWidth,
                             int frameHeight) {
    Rect box = words[first].box.standardized();
    for (std::size_t word = first + 1; word <= last; ++word) box = box.united(words[word].box.standardized());
    std::optional<LineBand> band;
    if (words[first].baseline && words[last].baseline) {
        const Point start = words[first].baseline->first, end = words[last].baseline->second;
        // The baseline runs from the first word's left end to the last word's right end and is
        // read at the box's middle: start (100, 200), end (300, 210) and middle 200 give 205. End
        // points at one x take the start's height.
        const double along = end.x != start.x ? (box.midX() - start.x) / (end.x - start.x) : 0;
        band = LineBand{start.y + along * (end.y - start.y), rowHeight, descenders};
    }
    const auto area = readingArea(box, band, frameWidth, frameHeight);
    if (!area) return std::nullopt;
    return Piece{box, *area, line};
}

}  // namespace

std::vector<Piece> piecesOf(const std::vector<LaidOutWord>& words, std::size_t line, double rowHeight,
                            double descenders, int frameWidth, int frameHeight) {
    constexpr double mostHeight = 1.25;  // line heights
    constexpr double widestGap = 2;      // line heights
    std::vector<Piece> pieces;
    std::size_t first = 0;
    Rect joined;
    auto close = [&](std::size_t last) {
        if (auto piece = pieceOf(words, first, last, line, rowHeight, descenders, frameWidth, frameHeight))
            pieces.push_back(*piece);
    };
    for (std::size_t word = 0; word < words.size(); ++word) {
        const Rect box = words[word].box.standardized();
        if (word > 0) {
            const Rect both = joined.united(box);
            // With rowHeight 20, the piece, the word and both together must each be at most 25
            // high, and the word must start at most 40 past the piece's right edge; a 30-high word
            // stands alone and nothing joins it.
            const bool joins =
                joined.height <= mostHeight * rowHeight && box.height <= mostHeight * rowHeight &&
                both.height <= mostHeight * rowHeight && box.minX() <= joined.maxX() + widestGap * rowHeight;
            if (joins) {
                joined = both;
                continue;
            }
            close(word - 1);
        }
        first = word;
        joined = box;
    }
    if (!words.empty()) close(words.size() - 1);
    return pieces;
}

Rect wordBoxInFrame(const Rect& readInArea, const Piece& piece) {
    const Rect read = readInArea.standardized(), words = piece.words.standardized();
    double left = piece.area.x + read.minX(), right = piece.area.x + read.maxX();
    // The read span is clipped to the layout's box only where they overlap; with no overlap it is
    // kept as read. The height always comes from the layout.
    if (std::min(right, words.maxX()) > std::max(left, words.minX())) {
        left = std::max(left, words.minX());
        right = std::min(right, words.maxX());
    }
    return {left, words.y, right - left, words.height};
}

std::vector<std::size_t> longestFirst(const std::vector<Piece>& pieces, std::vector<std::size_t> which) {
    auto length = [&](std::size_t piece) {
        const Rect box = pieces[piece].area.standardized();
        // A zero height counts as length 0, putting that piece last; stable_sort keeps the given
        // order among equal lengths.
        return box.height > 0 ? box.width / box.height : 0.0;
    };
    std::stable_sort(which.begin(), which.end(),
                     [&](std::size_t a, std::size_t b) { return length(a) > length(b); });
    return which;
}

std::vector<tesseract_layout::WordBlock> blocksOf(const Page& page,
                                                  std::vector<tesseract_layout::WordLine> lines) {
    std::vector<tesseract_layout::WordBlock> blocks;
    std::optional<std::size_t> lastBlock;
    for (std::size_t index = 0; index < lines.size() && index < page.lines.size(); ++index) {
        if (lines[index].words.empty()) continue;
        // A block opens whenever a kept line's block differs from the last kept line's: blocks 0,
        // 0, 1, 0 make three blocks, while an empty line between two lines of block 0 splits
        // nothing.
        if (lastBlock != page.lines[index].block) blocks.emplace_back();
        lastBlock = page.lines[index].block;
        blocks.back().lines.push_back(std::move(lines[index]));
    }
    return blocks;
}

}  // namespace orvid::page_layout
