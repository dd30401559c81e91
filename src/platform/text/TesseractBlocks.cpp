#include "platform/text/TesseractBlocks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

namespace orvid::tesseract_layout {

namespace {

// Two lines of one paragraph: heights within this ratio of each other.
constexpr double maxHeightRatio = 1.5;
// The next line of a paragraph lies at least this many line heights lower, and at most this
// many: single-spaced capitals sit about 1.6 heights apart, a heading over its text further.
constexpr double minLineStep = 0.6;
constexpr double maxLineStep = 2.4;
// The lines of one paragraph are evenly spaced: a step this much wider (or narrower) than the
// block's own belongs to another text.
constexpr double maxStepRatio = 1.3;
// Left edges within this many line heights are aligned.
constexpr double alignedEdges = 1.5;
// Lines overlap horizontally when the common part is this share of the narrower one.
constexpr double minOverlapShare = 0.5;
// Added to an overlapping pair's distance (in line heights) so that aligned pairs go first.
constexpr double unalignedPenalty = 1.0;
// A line cut on a tilted row goes on less than this many word heights further right, and at
// most this many word heights higher or lower than the slope says.
constexpr double maxCutGap = 1.0;
constexpr double maxCutRise = 0.35;
// Words of the two parts of a cut line closer than this many heights are one word.
constexpr double maxJoinedWordGap = 0.2;
// A tilt steeper than this (rise over run) is a misread, not the page.
constexpr double maxSlope = 0.25;

// A line as blocks are built of it; pieces are kept in the layout's reading order.
struct Piece {
    RecognizedLine line;
    double height = 0;  // the glyphs' height, without what the tilt adds to the box
};

double centreY(const Rect& box) { return box.midY(); }

const Word* firstWord(const WordLine& line) {
    for (const auto& word : line.words)
        if (!isBlank(word.text)) return &word;
    return nullptr;
}

const Word* lastWord(const WordLine& line) {
    for (auto it = line.words.rbegin(); it != line.words.rend(); ++it)
        if (!isBlank(it->text)) return &*it;
    return nullptr;
}

// The page's tilt as rise over run: the median slope through the first and last words of the lines
// long enough to tell it (the recognized words; pageSlope of TesseractLayout.h reads the layout's word
// boxes).
double slopeOfWordRows(const std::vector<WordBlock>& blocks) {
    std::vector<double> slopes;
    for (const auto& block : blocks) {
        for (const auto& line : block.lines) {
            const Word* firstOne = firstWord(line);
            const Word* lastOne = lastWord(line);
            if (!firstOne || firstOne == lastOne) continue;
            if (auto rise = rowRise(firstOne->box, lastOne->box)) slopes.push_back(*rise);
        }
    }
    return std::clamp(median(std::move(slopes)), -maxSlope, maxSlope);
}

// Whether the right line goes on where the left one stops, on the same tilted row: the layout
// cuts a tilted line where it climbs into the next row of pixels. Returns the gap between them.
std::optional<double> continuesOnTheRow(const WordLine& left, const WordLine& right, double slope) {
    const Word* end = lastWord(left);
    const Word* start = firstWord(right);
    if (!end || !start || &left == &right) return std::nullopt;
    const Rect a = end->box.standardized(), b = start->box.standardized();
    const double height = std::min(a.height, b.height);
    if (height <= 0) return std::nullopt;
    const double gap = b.minX() - a.maxX();
    if (gap > maxCutGap * height || b.midX() <= a.midX()) return std::nullopt;
    const double rise = b.midY() - a.midY() - slope * (b.midX() - a.midX());
    if (std::abs(rise) > maxCutRise * height) return std::nullopt;
    return gap;
}

// The right line's words after the left one's. A word read twice where the two overlap is kept
// once (the one mostly covered by the other goes); words the cut parted are one word again.
void appendCutLine(WordLine& left, const WordLine& right) {
    std::vector<Word> words;
    for (const auto& word : right.words)
        if (!isBlank(word.text)) words.push_back(word);
    if (words.empty()) return;
    while (!left.words.empty() && isBlank(left.words.back().text)) left.words.pop_back();
    Word& end = left.words.back();
    const Rect a = end.box.standardized(), b = words.front().box.standardized();
    const double common = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double gap = b.minX() - a.maxX();
    if (common > 0 && common >= 0.5 * std::min(a.width, b.width)) {
        if (a.width < b.width) left.words.pop_back();
        else words.erase(words.begin());
    } else if (gap <= maxJoinedWordGap * std::min(a.height, b.height)) {
        end.text += words.front().text;
        end.box = a.united(b);
        words.erase(words.begin());
    }
    left.words.insert(left.words.end(), words.begin(), words.end());
    left.box = left.box.standardized().united(right.box.standardized());
}

double medianWordHeight(const WordLine& line) {
    std::vector<double> heights;
    for (const auto& word : line.words)
        if (!isBlank(word.text)) heights.push_back(word.box.standardized().height);
    return median(std::move(heights));
}

double tallestWord(const WordLine& line) {
    double tallest = 0;
    for (const auto& word : line.words)
        if (!isBlank(word.text)) tallest = std::max(tallest, word.box.standardized().height);
    return tallest;
}

// The line parted wherever its words stand further apart than wideGap times their own height.
// A line box is taller than its words when the layout took two rows of a tilted page, or two
// columns' rows, for one line; its height then lets gaps between columns through.
std::vector<WordLine> partedAtWideWordGaps(const WordLine& line, double wideGap) {
    const Rect lineBox = line.box.standardized();
    const double limit = wideGap * medianWordHeight(line);
    if (limit <= 0 || limit >= wideGap * lineBox.height) return {line};
    std::vector<WordLine> parts;
    std::optional<Rect> previous;
    for (const auto& word : line.words) {
        if (isBlank(word.text)) continue;
        const Rect box = word.box.standardized();
        if (!previous || std::max(box.minX() - previous->maxX(), previous->minX() - box.maxX()) > limit)
            parts.push_back({{}, {}});
        parts.back().words.push_back(word);
        previous = box;
    }
    if (parts.size() < 2) return {line};
    for (auto& part : parts) {
        Rect words = part.words.front().box.standardized();
        for (const auto& word : part.words) words = words.united(word.box.standardized());
        const double top = std::max(words.minY(), lineBox.minY()),
                     bottom = std::min(words.maxY(), lineBox.maxY());
        part.box = bottom > top ? Rect{words.minX(), top, words.width, bottom - top} : words;
    }
    return parts;
}

// The layout's lines, parted at wide gaps between their words, and each line cut on a tilted
// row joined again into one.
std::vector<WordLine> rejoinedLines(const std::vector<WordBlock>& blocks, double wideGap, double slope) {
    std::vector<WordLine> lines;
    for (const auto& block : blocks)
        for (const auto& line : block.lines)
            if (firstWord(line))
                for (auto& part : partedAtWideWordGaps(line, wideGap)) lines.push_back(std::move(part));
    std::vector<bool> taken(lines.size(), false);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (taken[l]) continue;
        for (bool joined = true; joined;) {
            joined = false;
            std::optional<std::size_t> best;
            double bestGap = 0;
            for (std::size_t r = 0; r < lines.size(); ++r) {
                if (r == l || taken[r]) continue;
                const auto gap = continuesOnTheRow(lines[l], lines[r], slope);
                if (gap && (!best || std::abs(*gap) < std::abs(bestGap))) {
                    best = r;
                    bestGap = *gap;
                }
            }
            if (best) {
                appendCutLine(lines[l], lines[*best]);
                taken[*best] = joined = true;
            }
        }
    }
    std::vector<WordLine> kept;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!taken[i]) kept.push_back(std::move(lines[i]));
    return kept;
}

std::vector<Piece> piecesOf(const std::vector<WordBlock>& blocks, double wideGap, double slope) {
    std::vector<Piece> pieces;
    for (const auto& line : rejoinedLines(blocks, wideGap, slope)) {
        // One word's box reaching far above or below the print (a speck, a shaken frame) makes
        // the line's box too tall: the line is then as tall as its middle word.
        const double wordHeight = medianWordHeight(line);
        const bool oneWordTooTall = wordHeight > 0 && tallestWord(line) > maxHeightRatio * wordHeight;
        for (auto& part : splitAtWideGaps(line, wideGap)) {
            const Rect box = part.box.standardized();
            double height = std::max(box.height - std::abs(slope) * box.width, box.height / 3);
            if (oneWordTooTall) height = std::min(height, wordHeight);
            pieces.push_back({std::move(part), height});
        }
    }
    return pieces;
}

// How far below the upper piece the lower one lies, measured across the tilted lines.
double stepBetween(const Piece& upper, const Piece& lower, double slope) {
    const Rect a = upper.line.box.standardized(), b = lower.line.box.standardized();
    return (centreY(b) - centreY(a)) - slope * (b.midX() - a.midX());
}

bool leftAligned(const Rect& a, const Rect& b, double height) {
    return std::abs(a.minX() - b.minX()) <= alignedEdges * height;
}

bool overlapMostly(const Rect& a, const Rect& b) {
    const double common = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    return common > 0 && common >= minOverlapShare * std::min(a.width, b.width);
}

bool overlapHorizontally(const Rect& a, const Rect& b) { return a.minX() < b.maxX() && b.minX() < a.maxX(); }

struct Link {
    std::size_t upper = 0, lower = 0;
    double step = 0;      // in pixels
    double relative = 0;  // in line heights
};

// Whether some other piece lies between the two, under the one and over the other.
bool separated(const std::vector<Piece>& pieces, const Link& link, double slope) {
    const Piece& upper = pieces[link.upper];
    const Piece& lower = pieces[link.lower];
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i == link.upper || i == link.lower) continue;
        const Rect box = pieces[i].line.box.standardized();
        if (!overlapHorizontally(box, upper.line.box.standardized()) &&
            !overlapHorizontally(box, lower.line.box.standardized()))
            continue;
        const double margin = 0.3 * std::min(upper.height, pieces[i].height);
        if (stepBetween(upper, pieces[i], slope) > margin && stepBetween(pieces[i], lower, slope) > margin)
            return true;
    }
    return false;
}

std::vector<Link> candidateLinks(const std::vector<Piece>& pieces, double slope) {
    std::vector<Link> links;
    for (std::size_t u = 0; u < pieces.size(); ++u) {
        for (std::size_t l = 0; l < pieces.size(); ++l) {
            if (u == l) continue;
            const Piece& upper = pieces[u];
            const Piece& lower = pieces[l];
            const double small = std::min(upper.height, lower.height),
                         large = std::max(upper.height, lower.height);
            if (small <= 0 || large > maxHeightRatio * small) continue;
            const double height = (upper.height + lower.height) / 2;
            const double step = stepBetween(upper, lower, slope);
            if (step < minLineStep * height || step > maxLineStep * height) continue;
            const Rect a = upper.line.box.standardized(), b = lower.line.box.standardized();
            const bool aligned = leftAligned(a, b, height);
            if (!aligned && !overlapMostly(a, b)) continue;
            // Lines that start at one edge are tried before lines that merely overlap.
            Link link{u, l, step, step / height + (aligned ? 0 : unalignedPenalty)};
            if (!separated(pieces, link, slope)) links.push_back(link);
        }
    }
    std::stable_sort(links.begin(), links.end(),
                     [](const Link& a, const Link& b) { return a.relative < b.relative; });
    return links;
}

// Vertical chains of pieces, each one block.
class Chains {
public:
    explicit Chains(std::size_t count)
        : next_(count, none), previous_(count, none), head_(count), step_(count, 0) {
        std::iota(head_.begin(), head_.end(), std::size_t{0});
    }

    // Joins the chain ending in the link's upper piece to the one starting with its lower piece,
    // when the step between them matches both chains' own.
    void tryJoin(const Link& link) {
        if (next_[link.upper] != none || previous_[link.lower] != none) return;
        const std::size_t top = head_[link.upper], bottom = link.lower;
        if (top == head_[bottom]) return;
        if (!evenlySpaced(step_[top], link.step) || !evenlySpaced(step_[bottom], link.step)) return;
        next_[link.upper] = link.lower;
        previous_[link.lower] = link.upper;
        const double joined = std::min({nonZero(step_[top]), nonZero(step_[bottom]), link.step});
        for (std::size_t i = bottom; i != none; i = next_[i]) head_[i] = top;
        step_[top] = joined;
    }

    std::vector<std::vector<std::size_t>> members() const {
        std::vector<std::vector<std::size_t>> chains;
        for (std::size_t i = 0; i < next_.size(); ++i) {
            if (previous_[i] != none) continue;
            chains.emplace_back();
            for (std::size_t j = i; j != none; j = next_[j]) chains.back().push_back(j);
        }
        return chains;
    }

private:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);
    static double nonZero(double step) { return step > 0 ? step : std::numeric_limits<double>::max(); }
    static bool evenlySpaced(double chainStep, double step) {
        if (chainStep <= 0) return true;  // a single line has no spacing of its own yet
        return std::max(chainStep, step) <= maxStepRatio * std::min(chainStep, step);
    }

    std::vector<std::size_t> next_, previous_, head_;
    std::vector<double> step_;  // per chain head: the smallest step inside the chain, 0 for one line
};

RecognizedBlock blockOf(const std::vector<Piece>& pieces, const std::vector<std::size_t>& chain) {
    RecognizedBlock block;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const RecognizedLine& line = pieces[chain[i]].line;
        block.text += (i ? "\n" : "") + line.text;
        block.box = i ? block.box.united(line.box) : line.box;
        block.lines.push_back(line);
    }
    return block;
}

}  // namespace

std::vector<RecognizedBlock> buildBlocks(const std::vector<WordBlock>& blocks, double wideGap) {
    const double slope = slopeOfWordRows(blocks);
    const std::vector<Piece> pieces = piecesOf(blocks, wideGap, slope);
    Chains chains(pieces.size());
    for (const Link& link : candidateLinks(pieces, slope)) chains.tryJoin(link);

    auto members = chains.members();
    auto firstInLayout = [](const std::vector<std::size_t>& chain) {
        return *std::min_element(chain.begin(), chain.end());
    };
    std::stable_sort(members.begin(), members.end(),
                     [&](const auto& a, const auto& b) { return firstInLayout(a) < firstInLayout(b); });
    std::vector<RecognizedBlock> result;
    for (const auto& chain : members) result.push_back(blockOf(pieces, chain));
    return result;
}

}  // namespace orvid::tesseract_layout
