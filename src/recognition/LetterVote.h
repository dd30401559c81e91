#pragma once
#include <string>
#include <vector>

namespace orvid {

// A value printed at fixed places and read letter by letter on each frame (a zone's names, which
// no check digit covers): each letter is the one most readings agree on at its place. Frames
// misread different letters (MOHAMRED, MO AMMES, MOHAMMED AMTNE), so no single reading need be
// right where the letters are. Only readings of the length most of them have take part (a letter
// lost or added shifts the rest); ties on the length go to the fallback's. Where no letter has more
// readings than every other, the fallback's letter stays (the fallback itself when it has that
// length, else the first reading of that length). Letters are bytes: zone text is ASCII.
std::string lettersMostReadingsAgreeOn(const std::vector<std::string>& readings, const std::string& fallback);

}  // namespace orvid
