#pragma once
#include <functional>
#include <optional>
#include <string>

#include "orvid/OrvIdError.h"

namespace orvid {

// The host's entry point: set up once with the access token, load the remote configuration,
// then ask for a session identifier for every verification session.
class OrvIdConfigure {
public:
    // (success, error): error is present exactly when success is false.
    using LoadCompletion = std::function<void(bool, std::optional<OrvIdError>)>;

    static OrvIdConfigure& shared();

    // Stores the token (with the host's bundle identifier, when the host has one) and sets up
    // the text recognizer.
    void setup(const std::string& token);

    // Fetches the parameters and stores a new configuration. Returns at once; the completion
    // runs exactly once, on a network thread.
    void loadAndConfigure(LoadCompletion completion);

    // Milliseconds since 1970 followed by 10 random digits.
    std::string generateOrvIdGuide();

private:
    OrvIdConfigure() = default;
};

}  // namespace orvid
