#include "readers/card/AnchorHeights.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace orvid::card {

namespace {

// Labels nearer than this share of the card give too short a pitch to measure it well (the two
// title lines of a Moroccan front lie 9 % of it apart).
constexpr double kLeastSeparation = 0.05;
// A box is taken as grown only past this share of its measured height: print and recognizer
// vary the boxes by less.
constexpr double kGrown = 1.2;
// A measured height below this share of the box is taken for a misplaced label, not a grown box.
constexpr double kLeastShare = 0.3;

struct Placement {
    double middle;  // the label's middle, as a share of the card's height from its top
    double span;    // the card's height in label heights
};

// Where the outline row (x1, top, x2, bottom, in label heights from the label's top) puts the
// label on the card.
std::optional<Placement> placementOf(const std::string& code,
                                     const AnchorHeights::OutlineRows& outline) {
    const auto row = outline.find(code);
    if (row == outline.end() || row->second.size() < 4) return std::nullopt;
    const double top = row->second[1], span = row->second[3] - top;
    if (!(span > 0)) return std::nullopt;
    return Placement{(0.5 - top) / span, span};
}

}  // namespace

double AnchorHeights::cardHeight(const std::vector<Found>& found,
                                 const AnchorHeights::OutlineRows& outline) {
    std::vector<double> heights;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const auto first = placementOf(found[i].code, outline);
        if (!first) continue;
        for (std::size_t j = i + 1; j < found.size(); ++j) {
            const auto second = placementOf(found[j].code, outline);
            if (!second || found[j].code == found[i].code) continue;
            const double shares = second->middle - first->middle;
            if (std::abs(shares) < kLeastSeparation) continue;
            const double height = (found[j].box.standardized().midY() - found[i].box.standardized().midY()) / shares;
            // Labels read in the other order than printed measure nothing.
            if (height > 0) heights.push_back(height);
        }
    }
    if (heights.empty()) return 0;
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    return heights[heights.size() / 2];
}

std::vector<Rect> AnchorHeights::placed(const std::vector<Found>& found,
                                        const AnchorHeights::OutlineRows& outline) {
    std::vector<Rect> boxes;
    const double card = cardHeight(found, outline);
    for (const auto& anchor : found) {
        const Rect box = anchor.box.standardized();
        const auto placement = placementOf(anchor.code, outline);
        const double height = placement && card > 0 ? card / placement->span : 0;
        if (height > 0 && box.height > kGrown * height && height >= kLeastShare * box.height)
            boxes.push_back({box.x, box.midY() - height / 2, box.width, height});
        else
            boxes.push_back(box);
    }
    return boxes;
}

}  // namespace orvid::card
