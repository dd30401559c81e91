/*
 * Derives a reproducible variant of a JSON layout by scaling and shifting its items and changing
 * the font family of its text. apply first measures the items: most kinds go into a content box,
 * mrz items into a separate zone box, and bands across the full width are left out. It then takes
 * the largest scale up to the wanted one that keeps the content inside the margins, or a shrink
 * when growing does not fit. It also takes a shift that keeps the scaled content and the unscaled
 * zones inside their margins. Each item is then rewritten by its type, and items of other types
 * stay as they are.
 */
#include "LayoutVariant.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "Random.h"

namespace orvid::docgen {

using nlohmann::json;

namespace {

constexpr const char* kFamilies[] = {"sans", "condensed", "serif"};
// Content is kept this share of the page away from its edges; a zone keeps the wider margin its
// standard asks for.
constexpr double kMargin = 0.015;
// Zones are kept 3 % from the edges, twice the content margin.
constexpr double kZoneMargin = 0.03;
// A text line's width is guessed from its length: the content box only bounds the moves.
constexpr double kAdvancePerSize = 0.62;

struct Box {
    // Starts inverted, so the box is empty until the first add sets all four sides.
    double left = std::numeric_limits<double>::max(), top = std::numeric_limits<double>::max();
    double right = std::numeric_limits<double>::lowest(), bottom = std::numeric_limits<double>::lowest();

    bool empty() const { return left > right; }
    void add(double x, double y, double w, double h) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + w);
        bottom = std::max(bottom, y + h);
    }
};

// Points move about a centre by the scale, then by the shift.
struct Transform {
    double centreX, centreY, scale, shiftX, shiftY;
    // Example: centre 500, scale 1.1 and shift 20 map x = 600 to 500 + 110 + 20 = 630.
    double x(double value) const { return centreX + (value - centreX) * scale + shiftX; }
    double y(double value) const { return centreY + (value - centreY) * scale + shiftY; }
};

double number(const json& item, const char* key, double fallback) {
    const auto found = item.find(key);
    return found != item.end() && found->is_number() ? found->get<double>() : fallback;
}

bool hasNumbers(const json& item, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (!item.contains(key) || !item[key].is_number()) return false;
    return true;
}

void update(json& item, const char* key, const std::function<double(double)>& change) {
    const auto found = item.find(key);
    // Only keys that already hold numbers change, so missing keys are not added and values of the
    // wrong kind pass through.
    if (found != item.end() && found->is_number()) *found = change(found->get<double>());
}

std::string type(const json& item) { return item.is_object() ? item.value("type", "") : ""; }

// A rect across (nearly) the whole page's width is a band of colour: it keeps its width.
bool isBand(const json& item, double pageWidth) {
    const std::string kind = type(item);
    // On a page 1000 wide, a rect 900 or wider is a band.
    return (kind == "rect" || kind == "guilloche") && number(item, "w", 0) >= 0.9 * pageWidth;
}

std::size_t longestLine(const json& lines) {
    std::size_t longest = 0;
    for (const auto& line : lines)
        if (line.is_string()) longest = std::max(longest, line.get<std::string>().size());
    return longest;
}

// The zones' boxes apart: they are shifted, never scaled.
void addItem(Box& box, Box& zones, const json& item, double pageWidth) {
    const std::string kind = type(item);
    // Items without numeric x and y are not measured, except lines, which use their end points.
    if (!hasNumbers(item, {"x", "y"}) && kind != "line") return;
    const double x = number(item, "x", 0), y = number(item, "y", 0);
    if (kind == "text" && item.value("text", json()).is_string()) {
        const double size = number(item, "size", 24);
        const bool aligned = item.value("align", "left") != "left";
        // Left-aligned text is taken as 0.62 times size per character, so size 24 with 8
        // characters gives about 119 by 28.8; other alignments use the item's width, or 0.
        const double width = aligned ? number(item, "width", 0)
                                     : kAdvancePerSize * size * item["text"].get<std::string>().size();
        box.add(x, y, width, size * 1.2);
    } else if (kind == "mrz") {
        const double size = number(item, "size", 42);
        // Without a lines array a zone counts as 3 lines of 44 characters: at size 42 with line
        // height 1.5 that is about 1146 by 189.
        const std::size_t count =
            item.contains("lines") && item["lines"].is_array() ? item["lines"].size() : 3;
        const double width =
            item.contains("width")
                ? number(item, "width", 0)
                : kAdvancePerSize * size * (item.contains("lines") ? longestLine(item["lines"]) : 44);
        zones.add(x, y, width, size * number(item, "line_height", 1.5) * static_cast<double>(count));
    } else if ((kind == "photo" || kind == "image" || kind == "rect" || kind == "guilloche") &&
               !isBand(item, pageWidth)) {
        box.add(x, y, number(item, "w", 0), number(item, "h", 0));
    } else if (kind == "line" && hasNumbers(item, {"x1", "y1", "x2", "y2"})) {
        box.add(std::min(item["x1"].get<double>(), item["x2"].get<double>()),
                std::min(item["y1"].get<double>(), item["y2"].get<double>()),
                std::abs(item["x2"].get<double>() - item["x1"].get<double>()),
                std::abs(item["y2"].get<double>() - item["y1"].get<double>()));
    }
}

// The greatest scale up to `wanted` that keeps [low, high] scaled about `centre` inside [0, extent].
double fittingScale(double low, double high, double centre, double extent, double wanted) {
    const double margin = kMargin * extent;
    double scale = wanted;
    // Each side bounds the scale so that side, scaled about the centre, stays inside the margin.
    // For extent 1000 (margin 15), centre 500 and low 50, the left side gives 485 / 450, about
    // 1.078, so a wanted 1.1 becomes 1.078.
    if (centre - low > 0) scale = std::min(scale, (centre - margin) / (centre - low));
    if (high - centre > 0) scale = std::min(scale, (extent - margin - centre) / (high - centre));
    return scale;
}

// The shifts that keep [low, high] inside [0, extent] with the margin; a box already past the
// margin may still move back towards it.
struct Range {
    double least, most;
};

Range fittingShifts(double low, double high, double extent, double margin) {
    // least is the furthest move towards 0 and most the furthest towards extent; pulling both
    // through 0 keeps standing still allowed. For extent 1000, low 100 and high 900 the range is
    // -85 to 85.
    const double least = margin * extent - low, most = extent - margin * extent - high;
    return {std::min(least, 0.0), std::max(most, 0.0)};
}

double fittingShift(Range content, std::optional<Range> zone, double wanted) {
    if (zone) content = {std::max(content.least, zone->least), std::min(content.most, zone->most)};
    if (content.least > content.most) return 0;
    // A wanted 120 within -85..85 gives 85.
    return std::clamp(wanted, content.least, content.most);
}

std::string variantFont(const json& item, const std::string& family) {
    const std::string font = item.value("font", "sans");
    // For family serif, sans becomes serif and sans-bold serif-bold; any other font keeps its
    // name.
    if (font == "sans") return family;
    if (font == "sans-bold") return family + "-bold";
    return font;
}

void moveText(json& item, const Transform& move, const std::string& family) {
    const double scale = move.scale;
    update(item, "x", [&](double v) { return move.x(v); });
    update(item, "y", [&](double v) { return move.y(v); });
    // size is always written, 24 before scaling when absent, so text without a size gains one.
    item["size"] = number(item, "size", 24) * scale;
    update(item, "width", [&](double v) { return v * scale; });
    update(item, "letter_spacing", [&](double v) { return v * scale; });
    // A missing font counts as sans and gets the family; a font that is not a string is left
    // alone.
    if (!item.contains("font") || item["font"].is_string()) item["font"] = variantFont(item, family);
}

void moveBox(json& item, const Transform& move, double pageWidth, double pageHeight) {
    const double scale = move.scale;
    const double top = number(item, "y", 0), height = number(item, "h", 0);
    if (isBand(item, pageWidth)) {
        // A band keeps its width, and an edge it touches.
        const double newTop = top <= 0 ? top : move.y(top);
        const double newBottom = top + height >= pageHeight - 1 ? top + height : move.y(top + height);
        item["y"] = newTop;
        // The height stays at least 1 even if the moved top passes the kept bottom.
        item["h"] = std::max(1.0, newBottom - newTop);
    } else {
        update(item, "x", [&](double v) { return move.x(v); });
        update(item, "y", [&](double v) { return move.y(v); });
        update(item, "w", [&](double v) { return v * scale; });
        update(item, "h", [&](double v) { return v * scale; });
    }
    update(item, "border_width", [&](double v) { return v * scale; });
    update(item, "radius", [&](double v) { return v * scale; });
}

void moveLine(json& item, const Transform& move) {
    update(item, "x1", [&](double v) { return move.x(v); });
    update(item, "x2", [&](double v) { return move.x(v); });
    update(item, "y1", [&](double v) { return move.y(v); });
    update(item, "y2", [&](double v) { return move.y(v); });
    update(item, "width", [&](double v) { return v * move.scale; });
}

// A zone's print is fixed by its standard: it only moves with the page's content.
void moveZone(json& item, const Transform& move) {
    // Zones take only the content's shift, matching the unscaled zone box used for their shift
    // range.
    update(item, "x", [&](double v) { return v + move.shiftX; });
    update(item, "y", [&](double v) { return v + move.shiftY; });
}

// The topmost zone's top, where the content scales about so that print touching the zone keeps
// touching it.
std::optional<double> zoneTop(const json& items) {
    std::optional<double> top;
    for (const auto& item : items)
        if (type(item) == "mrz" && item.contains("y") && item["y"].is_number())
            top = std::min(top.value_or(item["y"].get<double>()), item["y"].get<double>());
    return top;
}

// Neighbouring variant numbers seed the engine far apart: its first draws for close seeds are alike.
std::uint32_t mixed(std::uint32_t number) {
    // Multiply-xorshift rounds spread each input bit over 64 bits; the result keeps bits 16 to 47.
    std::uint64_t z = number + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 16);
}

}  // namespace

// The family depends only on number % 3, so 4 gives condensed; variant 0 keeps scale 1 and no
// shift.
LayoutVariant::LayoutVariant(std::uint32_t number) : number_(number), family_(kFamilies[number % 3]) {
    if (number == 0) return;
    Random random(mixed(number));
    auto sign = [&] { return random.uniform() < 0.5 ? -1.0 : 1.0; };
    // Draws go sign then size, for the scale and then each shift, so the scale falls in 0.89..0.93
    // or 1.07..1.11 and each shift at 1 to 4 % of the page either way.
    scale_ = 1.0 + sign() * random.uniform(0.07, 0.11);
    shift_[0] = sign() * random.uniform(0.01, 0.04);
    shift_[1] = sign() * random.uniform(0.01, 0.04);
}

LayoutVariant::Drawing LayoutVariant::apply(const json& layout) const {
    // The drawing starts as a copy with a null description, which every early return hands back
    // unchanged.
    Drawing drawing{layout, json()};
    if (number_ == 0 || !layout.is_object() || !layout.contains("items") || !layout["items"].is_array() ||
        !layout.contains("size") || !layout["size"].is_array() || layout["size"].size() != 2 ||
        !layout["size"][0].is_number() || !layout["size"][1].is_number())
        return drawing;
    const double width = layout["size"][0].get<double>(), height = layout["size"][1].get<double>();
    json& items = drawing.layout["items"];

    Box content, zones;
    for (const auto& item : items) addItem(content, zones, item, width);
    if (content.empty()) return drawing;
    const double centreX = (content.left + content.right) / 2;
    // Scaling about the topmost zone's top keeps print touching a zone touching it; without zones
    // the box's middle is used.
    const double centreY = zoneTop(items).value_or((content.top + content.bottom) / 2);
    auto fitting = [&](double wanted) {
        return std::min(fittingScale(content.left, content.right, centreX, width, wanted),
                        fittingScale(content.top, content.bottom, centreY, height, wanted));
    };
    // Shrink instead when the content has no room to grow: the size still changes.
    double scale = fitting(scale_);
    // Example: a wanted 1.09 of which only 1.05 fits becomes 1/1.09, about 0.917, or less if even
    // 1 does not fit.
    if (scale < scale_ && scale_ > 1) scale = std::min(fitting(1.0), 1.0 / scale_);
    Transform move{centreX, centreY, scale, 0, 0};
    auto zoneShifts = [&](double low, double high, double extent) -> std::optional<Range> {
        if (zones.empty()) return std::nullopt;
        return fittingShifts(low, high, extent, kZoneMargin);
    };
    // Content ranges use the scaled box and zone ranges the unscaled one; the wanted shift is the
    // share times the page, so 0.03 of 1000 is 30.
    move.shiftX = fittingShift(fittingShifts(move.x(content.left), move.x(content.right), width, kMargin),
                               zoneShifts(zones.left, zones.right, width), shift_[0] * width);
    move.shiftY = fittingShift(fittingShifts(move.y(content.top), move.y(content.bottom), height, kMargin),
                               zoneShifts(zones.top, zones.bottom, height), shift_[1] * height);

    for (auto& item : items) {
        const std::string kind = type(item);
        if (kind == "text") moveText(item, move, family_);
        else if (kind == "mrz") moveZone(item, move);
        else if (kind == "photo" || kind == "image" || kind == "rect" || kind == "guilloche")
            moveBox(item, move, width, height);
        else if (kind == "line") moveLine(item, move);
    }
    // Only a text name gains the suffix, so Card becomes Card (variant 7).
    if (drawing.layout.contains("name") && drawing.layout["name"].is_string())
        drawing.layout["name"] =
            drawing.layout["name"].get<std::string>() + " (variant " + std::to_string(number_) + ")";
    // Records the scale and shift actually used, which may differ from the wanted ones.
    drawing.description = {{"number", number_},
                           {"font", family_},
                           {"scale", move.scale},
                           {"shift", json::array({move.shiftX, move.shiftY})}};
    return drawing;
}

}  // namespace orvid::docgen
