#pragma once
#include <cstddef>
#include <vector>

#include "platform/image/Rect.h"

namespace orvid::mrz {

// The machine-readable zones a frame may hold, from the boxes of the lines that look like zone
// lines: a zone is one block of lines printed one under the other, starting at the same left edge,
// of one length and at one line spacing, with no other line between them. Two documents side by
// side, or one above the other, give two blocks: a line of one is never read with a line of the
// other, however their check digits fall.
//
// Each block lists the indices of its lines in `candidates`, from the top down; blocks come in the
// order of their first line's top. `others` are the boxes of every other line read in the same
// picture.
std::vector<std::vector<std::size_t>> zoneBlocks(const std::vector<Rect>& candidates,
                                                 const std::vector<Rect>& others);

}  // namespace orvid::mrz
