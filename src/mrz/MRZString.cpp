/*
 * Provides string helpers for zone text, where '<' is the filler. Trimming, non-overlapping
 * replacement, inclusive-position substrings and newline splitting are all used by the field
 * formatter and the parser.
 */
#include "mrz/MRZString.h"

#include <algorithm>

namespace orvid::mrz {

std::string trimmingFillers(const std::string& text) {
    const auto begin = text.find_first_not_of('<');
    if (begin == std::string::npos) return {};
    const auto end = text.find_last_not_of('<');
    return text.substr(begin, end - begin + 1);
}

std::string replace(const std::string& text, const std::string& target, const std::string& replacement) {
    if (target.empty()) return text;
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    // Each search resumes after the previous match, so replacing "<<" in "<<<" makes one
    // replacement and leaves the last "<".
    for (auto at = text.find(target); at != std::string::npos; at = text.find(target, from)) {
        result.append(text, from, at - from);
        result += replacement;
        from = at + target.size();
    }
    result.append(text, from, std::string::npos);
    return result;
}

std::u32string substring(const std::u32string& text, int first, int last) {
    const long size = static_cast<long>(text.size());
    const long begin = std::clamp<long>(first, 0, size);
    // The end is clamped to at least begin, so first > last gives an empty text. substring of
    // "ABC" from 2 to 5 gives "C".
    const long end = std::clamp<long>(static_cast<long>(last) + 1, begin, size);
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

std::vector<std::string> splitAtNewlines(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (auto at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
        pieces.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    // The piece after the last newline is always added, so "a\n" gives "a" and "".
    pieces.push_back(text.substr(from));
    return pieces;
}

}  // namespace orvid::mrz
