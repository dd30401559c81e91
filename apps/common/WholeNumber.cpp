/*
 * Rejects anything but decimal digits before std::from_chars parses, because from_chars would
 * accept a leading minus; a digit run too long for long fails as out of range.
 */
#include "WholeNumber.h"

#include <algorithm>
#include <charconv>

namespace orvid::programs {

std::optional<long> wholeNumber(const std::string& text, long least, long most) {
    const bool digitsOnly =
        !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digitsOnly) return std::nullopt;
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "99999999999999999999" gives result_out_of_range here and is refused rather than wrapped.
    if (error != std::errc() || end != text.data() + text.size() || value < least || value > most)
        return std::nullopt;
    return value;
}

}  // namespace orvid::programs
