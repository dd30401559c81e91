#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/image/Rect.h"

namespace orvid::card {

// The heights the label lines found on a frame would have if blur and tilt had not grown their
// boxes. Blur thickens every stroke and a tilted line's box takes in its slope, so a title's box
// can be twice its text's height, and the areas placed in units of it land a line low. How far
// apart the labels' middles lie does not grow that way: from the card's outline as each label
// places it, two labels a known share of the card apart give the card's height, and each label's
// height follows from it.
class AnchorHeights {
public:
    // The card outline's row per label code: x1, top, x2, bottom in label heights from the label's top.
    using OutlineRows = std::map<std::string, std::vector<double>>;

    struct Found {
        std::string code;
        Rect box;
    };

    // The boxes to place the areas from, one per found label, in order: a box taller than its
    // height measured from the pitch (by a fifth or more) is shrunk to that height about its
    // middle; the others, and every box when fewer than two labels a twentieth of the card apart were
    // found or they disagree with the outline's order, are kept as read.
    static std::vector<Rect> placed(const std::vector<Found>& found,
                                    const OutlineRows& outline);
    // The card's height in pixels measured from the labels' middles (the median of every pair far
    // enough apart), or 0 when no pair gives one.
    static double cardHeight(const std::vector<Found>& found,
                             const OutlineRows& outline);
};

}  // namespace orvid::card
