#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace orvid {

// What readings agree on: a choice at least `agreeing` of them make and that at least two thirds of
// them make. Two thirds rather than a bare majority: frames of one clip share a camera's blur and
// light, so two of four frames can make the same slip.
bool isClearMajority(std::size_t votes, std::size_t voters, std::size_t agreeing);

// The value most readings give when they agree on it whole (isClearMajority); nothing otherwise.
std::optional<std::string> valueReadingsAgreeOn(const std::vector<std::string>& readings,
                                                std::size_t agreeing);

// A value printed at fixed places and read letter by letter on each frame (a zone's names, which
// no check digit covers): frames misread different letters (MOHAMRED, MO AMMES, MOHAMMED AMTNE),
// so no single reading need be right where the letters are. The readings must agree on the length
// (a letter lost or added shifts the rest), then, among the readings of that length, on every
// letter; nothing when they do not. Letters are bytes: zone text is ASCII.
std::optional<std::string> lettersReadingsAgreeOn(const std::vector<std::string>& readings,
                                                  std::size_t agreeing);

}  // namespace orvid
