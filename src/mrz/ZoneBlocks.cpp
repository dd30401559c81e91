#include "mrz/ZoneBlocks.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace orvid::mrz {

namespace {

// A zone's lines stand one under the other at one spacing: their boxes' middles a quarter of a box's
// height to three heights apart (a blurred line's box grows to one and a half times the spacing, a
// sharp one's is two thirds of it). They share their left edge and their length, so each overlaps
// the other across most of its width, where a line of a page beside it does not at all; a box that
// lost the fillers at a line's end keeps most of its length, and boxes' edges drift by a character
// or more.
constexpr double kLeastSpacing = 0.25;
constexpr double kMostSpacing = 3.0;
constexpr double kLeastOverlapShare = 0.5;
constexpr double kLeastLengthShare = 0.6;

double spacingOf(const Rect& upper, const Rect& lower) { return lower.midY() - upper.midY(); }

double lineHeightOf(const Rect& upper, const Rect& lower) { return std::max(upper.height, lower.height); }

bool overlapsAcross(const Rect& box, const Rect& span) {
    return box.maxX() > span.minX() && box.minX() < span.maxX();
}

// Whether a line stands in the gap between two lines, across them.
bool standsBetween(const Rect& box, const Rect& upper, const Rect& lower) {
    return box.midY() > upper.maxY() && box.midY() < lower.minY() && overlapsAcross(box, upper.united(lower));
}

bool isNextLineOf(const Rect& upper, const Rect& lower) {
    const double height = lineHeightOf(upper, lower);
    if (height <= 0) return false;
    const double spacing = spacingOf(upper, lower);
    const double shorter = std::min(upper.width, lower.width), longer = std::max(upper.width, lower.width);
    const double overlap = std::min(upper.maxX(), lower.maxX()) - std::max(upper.minX(), lower.minX());
    return spacing >= kLeastSpacing * height && spacing <= kMostSpacing * height &&
           overlap >= kLeastOverlapShare * shorter && shorter >= kLeastLengthShare * longer;
}

class BlockFinder {
public:
    BlockFinder(const std::vector<Rect>& candidates, const std::vector<Rect>& others)
        : candidates_(candidates), others_(others), order_(candidates.size()) {
        std::iota(order_.begin(), order_.end(), std::size_t{0});
        std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
            return candidates_[a].minY() < candidates_[b].minY();
        });
    }

    std::vector<std::vector<std::size_t>> blocks() const {
        std::vector<std::optional<std::size_t>> next(candidates_.size());
        std::vector<bool> followsAnother(candidates_.size(), false);
        for (std::size_t upper : order_) {
            next[upper] = nextLineOf(upper);
            if (next[upper]) followsAnother[*next[upper]] = true;
        }
        std::vector<std::vector<std::size_t>> found;
        for (std::size_t first : order_) {
            if (followsAnother[first] || !next[first]) continue;
            std::vector<std::size_t> block = {first};
            while (const auto after = next[block.back()]) block.push_back(*after);
            found.push_back(std::move(block));
        }
        return found;
    }

private:
    // The closest line below that continues the zone, with nothing between them.
    std::optional<std::size_t> nextLineOf(std::size_t upper) const {
        std::optional<std::size_t> closest;
        for (std::size_t lower : order_) {
            if (lower == upper || candidates_[lower].minY() <= candidates_[upper].minY()) continue;
            if (!isNextLineOf(candidates_[upper], candidates_[lower])) continue;
            if (!closest || spacingOf(candidates_[upper], candidates_[lower]) <
                                spacingOf(candidates_[upper], candidates_[*closest]))
                closest = lower;
        }
        if (closest && anythingBetween(upper, *closest)) return std::nullopt;
        return closest;
    }

    bool anythingBetween(std::size_t upper, std::size_t lower) const {
        const Rect& top = candidates_[upper];
        const Rect& bottom = candidates_[lower];
        const auto between = [&](const Rect& box) { return standsBetween(box, top, bottom); };
        return std::any_of(candidates_.begin(), candidates_.end(), between) ||
               std::any_of(others_.begin(), others_.end(), between);
    }

    const std::vector<Rect>& candidates_;
    const std::vector<Rect>& others_;
    std::vector<std::size_t> order_;
};

}  // namespace

std::vector<std::vector<std::size_t>> zoneBlocks(const std::vector<Rect>& candidates,
                                                 const std::vector<Rect>& others) {
    return BlockFinder(candidates, others).blocks();
}

}  // namespace orvid::mrz
