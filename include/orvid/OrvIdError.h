#pragma once
#include <map>
#include <string>

namespace orvid {

// The error domain of every failure reported to the host.
inline constexpr const char* kOrvIdErrorDomain = "OrvId-Conf";

// An error handed to the host: a domain, an integer code and a map of texts with details
// (for example "status_code" and "status_label").
struct OrvIdError {
    std::string domain = kOrvIdErrorDomain;
    int code = 0;
    std::map<std::string, std::string> userInfo;

    OrvIdError() = default;
    OrvIdError(int errorCode, std::map<std::string, std::string> info = {})
        : code(errorCode), userInfo(std::move(info)) {}

    bool operator==(const OrvIdError&) const = default;
};

}  // namespace orvid
