#pragma once
#include <vector>

#include "readers/card/AnchorHeights.h"

namespace orvid::card {

// Whether the labels found on a frame are those of two cards, side by side or one above the other:
// two labels or more, each found a second time far from the first and at the same offset from it.
// A label word found again on one card (a name holding NELE, NOM in "Prénoms") lies nearer, and no
// two of them lie at the same offset. The fields of two cards are never read together: their
// labels would place each field's area over both.
bool labelsOfTwoCards(const std::vector<AnchorHeights::Found>& found);

}  // namespace orvid::card
