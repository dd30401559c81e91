#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace orvid {

// Conversion between JSON objects and their text. Never throws, never logs.
class dataUtils {
public:
    static dataUtils& shared();

    // Compact JSON text of the value; invalid UTF-8 in texts is replaced, never fatal.
    std::string json2string(const nlohmann::json& json) const;
    // The object the text holds; an empty object for anything else (empty or malformed text,
    // an array, a bare value).
    nlohmann::json string2json(const std::string& jsonString) const;

private:
    dataUtils() = default;
};

}  // namespace orvid
