#include "core/dataUtils.h"

#include "core/BoundedJson.h"

namespace orvid {

dataUtils& dataUtils::shared() {
    static dataUtils* utils = new dataUtils();
    return *utils;
}

std::string dataUtils::json2string(const nlohmann::json& json) const {
    // A NaN or infinite number has no JSON form; nlohmann writes it as null.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json dataUtils::string2json(const std::string& jsonString) const {
    nlohmann::json parsed = parseBoundedJson(jsonString);
    if (parsed.is_discarded() || !parsed.is_object()) return nlohmann::json::object();
    return parsed;
}

}  // namespace orvid
