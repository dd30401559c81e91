#pragma once
#include <optional>
#include <string>

namespace orvid::mrz {

// Zone lines are measured and cut in characters, not bytes. These conversions are strict: an
// overlong form, a surrogate or a code point above U+10FFFF makes the text undecodable.
std::optional<std::u32string> decodeUtf8(const std::string& text);
std::string encodeUtf8(const std::u32string& text);

}  // namespace orvid::mrz
