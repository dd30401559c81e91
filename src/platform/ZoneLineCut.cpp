#include "platform/ZoneLineCut.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace orvid::tesseract_layout {

namespace {

// As zoneLineCandidates judges a zone line: well over twelve heights long.
constexpr double kLeastLengthPerHeight = 12;
// A line joined with print above it spans more than the step from one zone line to the next.
constexpr double kLeastHeightPerPitch = 1.2;

struct ZoneMeasure {
    double height = 0;   // the zone lines' middle height
    double length = 0;   // the longest zone line
    double top = 0;      // the top of the highest zone line
    double pitch = 0;    // the least distance between two zone lines' tops
};

bool looksLong(const WordLine& line) {
    const TiltedBox box = leaningLineBox(line.box, line.angle);
    return box.height > 0 && box.length >= kLeastLengthPerHeight * box.height;
}

double leastSpacing(std::vector<double> tops) {
    std::sort(tops.begin(), tops.end());
    double least = 0;
    for (std::size_t i = 1; i < tops.size(); ++i)
        if (const double step = tops[i] - tops[i - 1]; step > 0) least = least == 0 ? step : std::min(least, step);
    return least;
}

// The zone's lines are the long ones of about the smallest such height (a joined line is long too
// when the zone's lines are long, as a passport's are, but much taller).
std::optional<ZoneMeasure> measureZone(const std::vector<WordLine>& lines) {
    double least = 0;
    for (const auto& line : lines)
        if (looksLong(line)) {
            const double height = leaningLineBox(line.box, line.angle).height;
            least = least == 0 ? height : std::min(least, height);
        }
    std::vector<double> heights, tops;
    ZoneMeasure zone{0, 0, std::numeric_limits<double>::max(), 0};
    for (const auto& line : lines) {
        const TiltedBox box = leaningLineBox(line.box, line.angle);
        if (!looksLong(line) || box.height > 1.3 * least) continue;
        heights.push_back(box.height);
        zone.length = std::max(zone.length, box.length);
        zone.top = std::min(zone.top, line.box.minY());
        tops.push_back(line.box.minY());
    }
    if (heights.size() < 2) return std::nullopt;
    zone.height = median(heights);
    zone.pitch = leastSpacing(std::move(tops));
    return zone;
}

// As long as the zone's lines, two to four and a half of them tall and clearly taller than the
// zone's line pitch (taller print alone, or a zone set widely apart, is no joined line), and ending
// just above the zone's top (where its first line lies, its bottom at most a line and a half above
// the next one's top).
bool isJoinedZoneLine(const WordLine& line, const ZoneMeasure& zone) {
    const TiltedBox box = leaningLineBox(line.box, line.angle);
    if (box.length < 0.8 * zone.length) return false;
    if (box.height < 1.6 * zone.height || box.height > 4.5 * zone.height) return false;
    if (box.height < kLeastHeightPerPitch * zone.pitch) return false;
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
        // none of its ink is cut off.
        const double height = std::min(line.box.height, 1.15 * zone->height);
        line.box = {line.box.x, line.box.maxY() - height, line.box.width, height};
        line.words.clear();
    }
    return lines;
}

}  // namespace orvid::tesseract_layout
