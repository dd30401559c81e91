#include "core/BoundedJson.h"

namespace orvid {

nlohmann::json parseBoundedJson(const std::string& text) {
    bool tooDeep = false;
    // The parser reports the depth of each value it starts: 0 for the top level. Returning false
    // drops a value before anything of it is built, and with it everything nested inside.
    const auto withinDepth = [&tooDeep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                           event == nlohmann::json::parse_event_t::array_start;
        if (opens && depth >= kMaxJsonDepth) tooDeep = true;
        return !tooDeep;
    };
    nlohmann::json parsed = nlohmann::json::parse(text, withinDepth, false);
    if (tooDeep) return nlohmann::json(nlohmann::json::value_t::discarded);
    return parsed;
}

}  // namespace orvid
