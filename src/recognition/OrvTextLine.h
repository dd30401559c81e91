#pragma once
#include <memory>
#include <string>

#include "platform/image/Rect.h"

namespace orvid {

// One recognised line or block: its folded text and its box in the recognised image's pixels.
// Shared by reference between the readers that keep and compare lines.
class OrvTextLine {
public:
    std::string value;
    Rect bounds;

    OrvTextLine() = default;
    OrvTextLine(std::string text, Rect box) : value(std::move(text)), bounds(box) {}
};

using OrvTextLinePtr = std::shared_ptr<OrvTextLine>;
using OrvTextLines = std::vector<OrvTextLinePtr>;

}  // namespace orvid
