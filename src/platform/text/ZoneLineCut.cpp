#include "platform/text/ZoneLineCut.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace orvid::tesseract_layout {

namespace {

// As zoneLineCandidates judges a zone line: well over twelve heights long.
constexpr double kLeastLengthPerHeight = 12;
// A zone's lines are about equally long, and the longest long lines of the frame.
constexpr double kLeastShareOfZoneLength = 0.8;
// How much taller than the shortest zone line the others may be (and a joined line is at least).
constexpr double kMostZoneHeightRatio = 1.3;

struct ZoneMeasure {
    double height = 0;  // the zone lines' middle height
    double length = 0;  // the longest zone line
    double top = 0;     // the top of the highest zone line
};

bool looksLong(const WordLine& line) {
    const TiltedBox box = leaningLineBox(line.box, line.angle);
    return box.height > 0 && box.length >= kLeastLengthPerHeight * box.height;
}

// The zone's lines are the longest lines of about the smallest such height. Small print (a card's
// own lines under its title) is long for its height too, but much shorter than a zone line; a
// joined line is as long as the zone's lines, but taller.
std::optional<ZoneMeasure> measureZone(const std::vector<WordLine>& lines) {
    double longest = 0;
    for (const auto& line : lines)
        if (looksLong(line)) longest = std::max(longest, leaningLineBox(line.box, line.angle).length);
    const auto asLongAsTheZone = [&](const TiltedBox& box) {
        return box.length >= kLeastShareOfZoneLength * longest;
    };
    double least = 0;
    for (const auto& line : lines)
        if (const TiltedBox box = leaningLineBox(line.box, line.angle);
            looksLong(line) && asLongAsTheZone(box))
            least = least == 0 ? box.height : std::min(least, box.height);
    std::vector<double> heights;
    ZoneMeasure zone{0, 0, std::numeric_limits<double>::max()};
    for (const auto& line : lines) {
        const TiltedBox box = leaningLineBox(line.box, line.angle);
        if (!looksLong(line) || !asLongAsTheZone(box) || box.height > kMostZoneHeightRatio * least) continue;
        heights.push_back(box.height);
        zone.length = std::max(zone.length, box.length);
        zone.top = std::min(zone.top, line.box.minY());
    }
    if (heights.size() < 2) return std::nullopt;
    zone.height = median(heights);
    return zone;
}

// As long as the zone's lines, clearly taller than they are (up to four and a half of them), and
// ending just above the zone's top (where its first line lies, its bottom at most a line and a half
// above the next one's top). Cutting tall print that is no zone line there costs nothing: its lowest
// part is no zone line either, and the zone is read without it as before.
bool isJoinedZoneLine(const WordLine& line, const ZoneMeasure& zone) {
    const TiltedBox box = leaningLineBox(line.box, line.angle);
    if (box.length < kLeastShareOfZoneLength * zone.length) return false;
    if (box.height <= kMostZoneHeightRatio * zone.height || box.height > 4.5 * zone.height) return false;
    const double bottom = line.box.maxY();
    return bottom <= zone.top + 0.5 * zone.height && bottom >= zone.top - 2.5 * zone.height;
}

// A row holding less ink than this share of the band's fullest row is a gap between prints: blur
// and JPEG noise leave a few dark pixels in it.
constexpr double kMostGapInk = 0.1;
// Print beyond a gap is another's when one of its rows holds at least this share of the band's
// fullest row: fainter ink there is the line's own blur, left as it is.
constexpr double kLeastOtherPrintInk = 0.2;

// The first row from the band outwards (step -1 upwards, +1 downwards) that is a gap, up to the
// crop's edge, when print lies beyond it; the crop's edge otherwise.
int ownRowsEnd(const std::vector<double>& rowInk, int from, int edge, int step, double peak) {
    const auto inkAt = [&](int row) {
        return row >= 0 && row < static_cast<int>(rowInk.size()) ? rowInk[row] : 0.0;
    };
    for (int row = from; row != edge; row += step) {
        if (inkAt(row) > kMostGapInk * peak) continue;
        for (int beyond = row + step; beyond != edge; beyond += step)
            if (inkAt(beyond) >= kLeastOtherPrintInk * peak) return row;
        return edge;
    }
    return edge;
}

}  // namespace

std::pair<int, int> zoneLineOwnRows(const std::vector<double>& rowInk, std::pair<int, int> band,
                                    std::pair<int, int> crop) {
    const int rows = static_cast<int>(rowInk.size());
    const int first = std::clamp(band.first, 0, rows), last = std::clamp(band.second, 0, rows);
    if (first >= last || crop.first >= crop.second) return crop;
    const double peak = *std::max_element(rowInk.begin() + first, rowInk.begin() + last);
    if (peak <= 0) return crop;
    // Searched outwards from the rows next to the band; a gap row goes with what lies beyond it.
    const int above = std::clamp(first - 1, crop.first - 1, crop.second - 1);
    const int below = std::clamp(last, crop.first, crop.second);
    const int top = ownRowsEnd(rowInk, above, crop.first - 1, -1, peak) + 1;
    const int bottom = ownRowsEnd(rowInk, below, crop.second, +1, peak);
    return {std::max(top, crop.first), std::min(bottom, crop.second)};
}

std::vector<WordLine> withJoinedZoneLinesCut(std::vector<WordLine> lines) {
    const auto zone = measureZone(lines);
    if (!zone) return lines;
    for (auto& line : lines) {
        if (!isJoinedZoneLine(line, *zone)) continue;
        // The zone line's own box: its lowest part, a little taller than the zone's lines so that
        // none of its ink is cut off (a leaning line's upright box is taller than the line by as much).
        const double excess = leaningLineBox(line.box, line.angle).height - 1.15 * zone->height;
        const double height = std::min(line.box.height, line.box.height - excess);
        line.box = {line.box.x, line.box.maxY() - height, line.box.width, height};
        line.words.clear();
    }
    return lines;
}

}  // namespace orvid::tesseract_layout
