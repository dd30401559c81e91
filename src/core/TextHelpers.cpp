/*
 * Converts between character offsets and byte positions in UTF-8 text by splitting it into
 * grapheme clusters with unicode::graphemes, and also provides small time and random-digit
 * helpers. index, characterAt and substring each segment the text again on every call, and all of
 * them resolve negative offsets from the end through resolved.
 */
#include "core/TextHelpers.h"

#include <algorithm>
#include <vector>

#include "platform/base/DeviceInfo.h"
#include "platform/base/Unicode.h"

namespace orvid {

namespace {

// Byte positions where each character starts, followed by the text's size.
std::vector<std::size_t> characterStarts(const std::string& text) {
    std::vector<std::size_t> starts;
    std::size_t position = 0;
    for (const std::string& character : unicode::graphemes(text)) {
        starts.push_back(position);
        position += character.size();
    }
    // The trailing size lets an offset equal to the count map to the end: "aé" (precomposed é, two
    // bytes) gives 0, 1, 3.
    starts.push_back(text.size());
    return starts;
}

// The character number of an offset (negative from the end), clamped to 0..count.
long resolved(long offset, long count) {
    // With a count of 3, offset -1 gives 2; -5 gives -2, clamped to 0; 7 is clamped to 3.
    const long position = offset < 0 ? count + offset : offset;
    return std::clamp(position, 0L, count);
}

}  // namespace

std::int64_t toMillis(std::chrono::system_clock::time_point time) {
    const double seconds = std::chrono::duration<double>(time.time_since_epoch()).count();
    // The cast drops the fraction toward zero, so 1.5 ms before the epoch gives -1.
    return static_cast<std::int64_t>(seconds * 1000.0);
}

std::string randomString(int length) { return platform::randomDigits(length); }

std::size_t index(const std::string& text, long offset) {
    const auto starts = characterStarts(text);
    // The last entry is the size rather than a character, hence the minus one.
    const long count = static_cast<long>(starts.size()) - 1;
    return starts[static_cast<std::size_t>(resolved(offset, count))];
}

std::optional<std::string> characterAt(const std::string& text, long offset) {
    const auto characters = unicode::graphemes(text);
    const long count = static_cast<long>(characters.size());
    // Unlike index, nothing is clamped here: with 3 characters only -3..2 are valid, so 3 or -4
    // give nothing.
    if (offset >= count || offset < -count) return std::nullopt;
    return characters[static_cast<std::size_t>(resolved(offset, count))];
}

std::string substring(const std::string& text, long lower, long upper) {
    const auto characters = unicode::graphemes(text);
    const long count = static_cast<long>(characters.size());
    std::string result;
    // For "abc" with lower -1 and upper 1, the range is 2..1, so the result is empty.
    for (long at = resolved(lower, count); at < resolved(upper, count); ++at)
        result += characters[static_cast<std::size_t>(at)];
    return result;
}

}  // namespace orvid
