#pragma once
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace orvid::docgen {

// Another print run of the same document: the content shifted by a few percent of the page, set
// in another of the fonts Debian ships, and scaled by about 10 %. Readers are then never tried
// on one drawing alone. Variant 0 is the layout as written; any other number is a seed, so the
// same number gives the same drawing.
class LayoutVariant {
public:
    struct Drawing {
        nlohmann::json layout;
        // {"number", "font", "scale", "shift": [dx, dy]} in page pixels; empty for variant 0.
        nlohmann::json description;
    };

    explicit LayoutVariant(std::uint32_t number);

    // Values of the wrong kind are passed on untouched, for the renderer to refuse with their place.
    Drawing apply(const nlohmann::json& layout) const;

    std::uint32_t number() const { return number_; }
    const std::string& family() const { return family_; }

private:
    std::uint32_t number_;
    std::string family_;        // "sans", "condensed" or "serif"
    double scale_ = 1.0;        // wanted; shrinking instead when growing would leave the page
    double shift_[2] = {0, 0};  // wanted, as shares of the page's width and height
};

}  // namespace orvid::docgen
