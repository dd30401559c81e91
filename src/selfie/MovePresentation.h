#pragma once
#include <optional>
#include <string>

namespace orvid {

// One presentation of a move: what the selfie screen shows and speaks for it, and the key of its
// entry in the result's antispoofingCheck map.
struct MovePresentation {
    std::string move;
    // Counted from 1 over the session, passed presentations included.
    int number = 0;
    // The move's instruction text; nothing when the session has none for it (then nothing is
    // spoken and the label shows no text).
    std::optional<std::string> text;
    // Name of the move's animated picture.
    std::string gifName;

    // The move code, "_" and the number: "04_2" for move 04 presented second.
    std::string resultKey() const { return move + "_" + std::to_string(number); }

    bool operator==(const MovePresentation&) const = default;
};

}  // namespace orvid
