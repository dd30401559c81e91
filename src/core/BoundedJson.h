#pragma once
#include <chrono>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace orvid {

// How deeply an answer's objects and arrays may nest. A real answer nests a few levels; a hostile
// one nested hundreds of thousands deep would have its copies recurse until the stack ran out.
inline constexpr int kMaxJsonDepth = 64;

// How many values (objects, arrays, texts, numbers...) an answer may hold. A parameters answer
// holds some 550 and a matching answer a few; a 4 MiB answer of 1.4 million empty texts would take
// some 100 MB each time it is copied.
inline constexpr std::size_t kMaxJsonValues = 200'000;

// What a parse of outside text refuses besides malformed text.
struct JsonBounds {
    // Keys of the top-level object that may appear once: with a key repeated, the value kept
    // would be whichever came last (a failure status followed by a success one).
    std::vector<std::string> singleKeys;
    // When the parse gives up: the time left of the exchange that brought the text.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();

    // A service's answer, read by `deadline`: its status given once.
    static JsonBounds serviceAnswer(std::chrono::steady_clock::time_point deadline) {
        return {{"status_code", "status_label"}, deadline};
    }
};

// Why a parse gave a discarded value.
enum class JsonRefusal { none, malformed, tooDeep, tooManyValues, repeatedKey, late };

// Parses outside text without exceptions, as nlohmann::json::parse(text, nullptr, false) does,
// in time linear in its length, and also gives a discarded value for text nesting deeper than
// kMaxJsonDepth (the top level counts as one), holding more than kMaxJsonValues values,
// repeating one of `bounds.singleKeys` at the top level, or still being parsed at
// `bounds.deadline`. Refused text is only scanned, never built. `why` (when given) says why a
// value was discarded.
nlohmann::json parseBoundedJson(const std::string& text, const JsonBounds& bounds = {},
                                JsonRefusal* why = nullptr);

}  // namespace orvid
