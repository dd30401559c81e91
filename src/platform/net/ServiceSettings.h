#pragma once
#include <string>

namespace orvid::platform {

// Built-in addresses and fixed identifiers of the remote service. Each has a default, may be
// replaced by the host (and, for the parameters address, by $ORVID_PARAMS_URL); only http and
// https addresses are accepted.
class ServiceSettings {
public:
    static constexpr const char* kDefaultParametersUrl = "https://params.orvid.example/get_parameters";
    static constexpr const char* kDefaultParametersDeviceId = "7c3e";
    // Over TLS: the selfie and the document photos travel to it with the access token.
    static constexpr const char* kDefaultFaceMatchingUrl =
        "https://api.orvid.example/compare_multi_doc_vs_selfie";

    // The built-in parameters address: the host's when set, else $ORVID_PARAMS_URL when it is an
    // http or https address, else the default.
    static std::string parametersUrl();
    // False (and nothing changes) when the address is not http or https; "" clears the host's.
    static bool setParametersUrl(const std::string& url);

    // The built-in face-matching address, used when the selfie service's configuration names none:
    // the host's when set, else $ORVID_MATCHING_URL when it is an http or https address, else the
    // default.
    static std::string faceMatchingUrl();
    // False (and nothing changes) when the address is not http or https; "" clears the host's.
    static bool setFaceMatchingUrl(const std::string& url);

    // The fixed device identifier sent with the parameters request.
    static std::string parametersDeviceId();
    static void setParametersDeviceId(const std::string& deviceId);

    // Forgets what the host set (tests only).
    static void resetForTesting();
};

}  // namespace orvid::platform
