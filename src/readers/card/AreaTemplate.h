#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "readers/card/CardOcrizer.h"

namespace orvid::card {

// The text form in which the Ivorian card readers carry their area tables: one model per anchor
// code, cut by "<l>"; a model's entries cut by "<m>"; an entry is "name<e>x1,y1,x2,y2".
class AreaTemplate {
public:
    // Fills one row per (area, anchor) from the template. Model i belongs to anchorCodes[i]; models
    // beyond the codes are not read; entries of fewer than two parts or naming no listed area are
    // skipped; a later entry for the same pair replaces an earlier one. Every listed area gets an
    // entry in the table, even one the template never fills.
    static CardOcrizer::AreaTable read(std::string_view text, const std::vector<std::string>& anchorCodes,
                                       const std::vector<std::string>& areaNames);
    // read(), then a console line "<reader>: the area template lacks rows" when the table is not
    // complete: the reader still works, with the areas it has.
    static CardOcrizer::AreaTable readAndCheck(std::string_view text,
                                               const std::vector<std::string>& anchorCodes,
                                               const std::vector<std::string>& areaNames,
                                               std::string_view reader);
    // True when every listed area has a row of at least four numbers for every anchor code.
    static bool isComplete(const CardOcrizer::AreaTable& table, const std::vector<std::string>& anchorCodes,
                           const std::vector<std::string>& areaNames);
    // The longest number at the start of the text after leading blanks; 0 when there is none.
    // Locale-independent: "-0.44" reads as -0.44 whatever the process's numeric locale.
    static double leadingNumber(std::string_view text);
    // The pieces between the separators, empty ones included.
    static std::vector<std::string_view> split(std::string_view text, std::string_view separator);
};

}  // namespace orvid::card
