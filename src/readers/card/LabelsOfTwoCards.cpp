#include "readers/card/LabelsOfTwoCards.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace orvid::card {

namespace {

// Another card lies a card's width or height away: many label heights, where a label word found
// again on the same card (NOM in "Prénoms", SEXE in a value) lies nearer, and never at the same
// offset for two labels.
constexpr double kLeastHeights = 5;
// Two labels of one other card are found at one offset from their first finds, give or take what
// the boxes drift by.
constexpr double kMostOffsetDrift = 0.2;

// How far a label's second find lies from its first: pointing right, or down when the two are
// stacked.
struct Offset {
    std::string code;
    double dx = 0, dy = 0;
    double length() const { return std::hypot(dx, dy); }
};

std::optional<Offset> offsetBetween(const AnchorHeights::Found& one, const AnchorHeights::Found& other) {
    const Rect a = one.box.standardized(), b = other.box.standardized();
    Offset offset{one.code, b.midX() - a.midX(), b.midY() - a.midY()};
    if (offset.dx < 0 || (offset.dx == 0 && offset.dy < 0)) offset = {one.code, -offset.dx, -offset.dy};
    if (offset.length() < kLeastHeights * std::max(a.height, b.height)) return std::nullopt;
    return offset;
}

bool sameOffset(const Offset& one, const Offset& other) {
    const double drift = std::hypot(one.dx - other.dx, one.dy - other.dy);
    return drift <= kMostOffsetDrift * std::max(one.length(), other.length());
}

}  // namespace

bool labelsOfTwoCards(const std::vector<AnchorHeights::Found>& found) {
    std::vector<Offset> offsets;
    for (std::size_t i = 0; i < found.size(); ++i)
        for (std::size_t j = i + 1; j < found.size(); ++j)
            if (found[i].code == found[j].code)
                if (const auto offset = offsetBetween(found[i], found[j])) offsets.push_back(*offset);
    for (std::size_t i = 0; i < offsets.size(); ++i)
        for (std::size_t j = i + 1; j < offsets.size(); ++j)
            if (offsets[i].code != offsets[j].code && sameOffset(offsets[i], offsets[j])) return true;
    return false;
}

}  // namespace orvid::card
