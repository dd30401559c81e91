#pragma once
#include <algorithm>
#include <array>
#include <map>
#include <string>

namespace orvid {

// The liveness moves: "01" blink, "02" turn either way and back, "03" smile, "04" turn left and
// back, "05" turn right and back. A configured check becomes a move only when it is one of these.
inline const std::array<std::string, 5> kMoveCodes{"05", "04", "03", "01", "02"};

inline bool isMoveCode(const std::string& code) {
    return std::find(kMoveCodes.begin(), kMoveCodes.end(), code) != kMoveCodes.end();
}

// Name of the animated picture shown for each move.
inline const std::map<std::string, std::string> moveGifString{{"01", "blink"},
                                                              {"02", "rotation_left_right"},
                                                              {"03", "smiling"},
                                                              {"04", "left_rotation"},
                                                              {"05", "right_rotation"}};

}  // namespace orvid
