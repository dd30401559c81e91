#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace orvid {

// Text helpers counting in user-perceived characters (extended grapheme clusters of UTF-8).

// Milliseconds since 1 January 1970, the fraction dropped (toward zero).
std::int64_t toMillis(std::chrono::system_clock::time_point time);

// `length` random decimal digits (none for a length of zero or less).
std::string randomString(int length);

// The byte position of the character at `offset`: from the start when zero or more, from the
// end when negative (-1 is the last character); `offset` equal to the count gives the end.
// Offsets outside -count..count are clamped to the text.
std::size_t index(const std::string& text, long offset);

// The character at `offset` (negative from the end), nothing when the offset is out of range.
std::optional<std::string> characterAt(const std::string& text, long offset);

// The characters from `lower` up to, not including, `upper` (either negative from the end).
// Bounds are clamped to the text; an empty text when lower is not before upper.
std::string substring(const std::string& text, long lower, long upper);

}  // namespace orvid
