#include "platform/ZoneLineCut.h"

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
    double height = 0;   // the zone lines' middle height
    double length = 0;   // the longest zone line
    double top = 0;      // the top of the highest zone line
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
    const auto asLongAsTheZone = [&](const TiltedBox& box) { return box.length >= kLeastShareOfZoneLength * longest; };
    double least = 0;
    for (const auto& line : lines)
        if (const TiltedBox box = leaningLineBox(line.box, line.angle); looksLong(line) && asLongAsTheZone(box))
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

}  // namespace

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
