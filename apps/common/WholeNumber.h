#pragma once
#include <optional>
#include <string>

namespace orvid::programs {

// The whole number `text` spells when it spells one from `least` to `most`: decimal digits only,
// without a sign, blanks or anything after them ("1x", "2 junk", " 5", "+5" and "" spell none).
// The options that take a number (--timeout, --step, --port) read it here, so that they refuse
// the same texts.
std::optional<long> wholeNumber(const std::string& text, long least, long most);

}  // namespace orvid::programs
