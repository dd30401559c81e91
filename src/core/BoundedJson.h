#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace orvid {

// How deeply an answer's objects and arrays may nest. A real answer nests a few levels; a hostile
// one nested hundreds of thousands deep would have its copies recurse until the stack ran out.
inline constexpr int kMaxJsonDepth = 64;

// Parses outside text without exceptions, as nlohmann::json::parse(text, nullptr, false) does, and
// also gives a discarded value for text nesting deeper than kMaxJsonDepth (the top level counts
// as one). The deep part is skipped as it is read, never built.
nlohmann::json parseBoundedJson(const std::string& text);

}  // namespace orvid
