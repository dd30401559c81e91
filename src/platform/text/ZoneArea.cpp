#include "platform/text/ZoneArea.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace orvid::tesseract_reading {

namespace {

constexpr std::size_t mostZoneLines = 3;
// Room about the lines, in line heights: along them for the last fillers a blurred band leaves
// out, which a line read short is read again reaching for; across for the paper the zone model
// reads a line in.
constexpr double marginAlong = 6;
constexpr double marginAcross = 2;

bool reachesAcross(const layout::WordLine& band, double frameWidth) {
    return band.box.minX() <= 1 && band.box.maxX() >= frameWidth - 1;
}

bool overlapAlong(const Rect& a, const Rect& b) {
    return std::min(a.maxX(), b.maxX()) > std::max(a.minX(), b.minX());
}

double thickness(const layout::WordLine& band) { return layout::leaningLineBox(band.box, band.angle).height; }

// The lowest band and the bands above it that go on from it as a zone's lines do, which are
// taken.
std::vector<layout::WordLine> stackOn(const std::vector<layout::WordLine>& candidates, std::size_t lowest,
                                      std::vector<bool>& taken) {
    std::vector<layout::WordLine> stack{candidates[lowest]};
    taken[lowest] = true;
    for (std::size_t above = lowest + 1; above < candidates.size() && stack.size() < mostZoneLines; ++above)
        if (!taken[above] && layout::continuesZone(candidates[above], stack.back()) &&
            overlapAlong(candidates[above].box, stack.back().box)) {
            stack.push_back(candidates[above]);
            taken[above] = true;
        }
    return stack;
}

ZoneArea areaAround(const std::vector<layout::WordLine>& stack, double frameWidth, double frameHeight) {
    Rect box = stack.front().box;
    double height = 0;
    for (const auto& band : stack) {
        box = box.united(band.box);
        height = std::max(height, thickness(band));
    }
    const double left = std::max(0.0, box.minX() - marginAlong * height);
    const double top = std::max(0.0, box.minY() - marginAcross * height);
    const double right = std::min(frameWidth, box.maxX() + marginAlong * height);
    const double bottom = std::min(frameHeight, box.maxY() + marginAcross * height);
    return {Rect{left, top, right - left, bottom - top}.integral(), height};
}

}  // namespace

std::vector<ZoneArea> zoneAreas(const std::vector<layout::WordLine>& bands, double frameWidth,
                                double frameHeight) {
    std::vector<layout::WordLine> print;
    std::copy_if(bands.begin(), bands.end(), std::back_inserter(print),
                 [&](const layout::WordLine& band) { return !reachesAcross(band, frameWidth); });
    const std::vector<layout::WordLine> candidates = layout::zoneLineCandidates(std::move(print));
    std::vector<ZoneArea> areas;
    std::vector<bool> taken(candidates.size(), false);
    for (std::size_t lowest = 0; lowest < candidates.size() && areas.size() < mostZoneAreas; ++lowest)
        if (!taken[lowest])
            areas.push_back(areaAround(stackOn(candidates, lowest, taken), frameWidth, frameHeight));
    return areas;
}

}  // namespace orvid::tesseract_reading
