#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "readers/card/CardOcrizer.h"

namespace orvid::civ {

// What one side of the Ivorian card is set up from. Both sides read once three anchors are found,
// call their outline "docImage" and read their area table from a template.
struct IvorianCardSide {
    const char* name;  // told when the template lacks a row
    std::size_t minLineLength;
    int estimationThreshold;
    int fieldsCount;
    bool faceNotIn;
    std::string_view areaTemplate;
    const std::vector<std::string>& anchorCodes;
    const std::vector<std::string>& areaNames;
    // The labels whose pitch places the areas (see CardOcrizer::Layout); none: their boxes do.
    std::vector<std::string> pitchLabels = {};

    CardOcrizer::Layout layout() const;
    // The reader's counts, then its area table read from the template.
    void setUp(CardOcrizer& reader) const;
};

}  // namespace orvid::civ
