/*
 * Keeps the host's overrides in one process-wide state behind a mutex. Each address getter returns
 * the host's value when set, else an environment value that passes isAllowedUrl, else the built-in
 * default. An environment value that is not http or https is ignored without a message. The
 * environment is read on every call, never cached. Setters check the address before taking the
 * lock, so a refused one leaves the previous value in place.
 */
#include "platform/net/ServiceSettings.h"

#include <cstdlib>
#include <mutex>

#include "platform/net/HttpClient.h"

namespace orvid::platform {

namespace {

struct State {
    std::mutex mutex;
    std::string parametersUrl;    // the host's; empty when not set
    std::string faceMatchingUrl;  // the host's; empty when not set
    std::string parametersDeviceId = ServiceSettings::kDefaultParametersDeviceId;
};

State& state() {
    // Allocated and never freed, so the state stays usable by calls made while static objects are
    // being destroyed at exit.
    static State* shared = new State();
    return *shared;
}

}  // namespace

std::string ServiceSettings::parametersUrl() {
    {
        std::lock_guard lock(state().mutex);
        // The value is copied out under the lock; the lock is released before getenv is read.
        if (!state().parametersUrl.empty()) return state().parametersUrl;
    }
    if (const char* fromEnvironment = std::getenv("ORVID_PARAMS_URL");
        fromEnvironment && http::isAllowedUrl(fromEnvironment))
        return fromEnvironment;
    return kDefaultParametersUrl;
}

bool ServiceSettings::setParametersUrl(const std::string& url) {
    // An empty address skips the check because it clears the host's value, after which the getter
    // falls back to the environment and then the default.
    if (!url.empty() && !http::isAllowedUrl(url)) return false;
    std::lock_guard lock(state().mutex);
    state().parametersUrl = url;
    return true;
}

std::string ServiceSettings::faceMatchingUrl() {
    {
        std::lock_guard lock(state().mutex);
        if (!state().faceMatchingUrl.empty()) return state().faceMatchingUrl;
    }
    if (const char* fromEnvironment = std::getenv("ORVID_MATCHING_URL");
        fromEnvironment && http::isAllowedUrl(fromEnvironment))
        return fromEnvironment;
    return kDefaultFaceMatchingUrl;
}

bool ServiceSettings::setFaceMatchingUrl(const std::string& url) {
    if (!url.empty() && !http::isAllowedUrl(url)) return false;
    std::lock_guard lock(state().mutex);
    state().faceMatchingUrl = url;
    return true;
}

std::string ServiceSettings::parametersDeviceId() {
    std::lock_guard lock(state().mutex);
    // Unlike the addresses, the device identifier has no environment fallback and no check: an
    // empty one is stored and returned as is.
    return state().parametersDeviceId;
}

void ServiceSettings::setParametersDeviceId(const std::string& deviceId) {
    std::lock_guard lock(state().mutex);
    state().parametersDeviceId = deviceId;
}

// Environment variables still apply after this.
void ServiceSettings::resetForTesting() {
    std::lock_guard lock(state().mutex);
    state().parametersUrl.clear();
    state().faceMatchingUrl.clear();
    state().parametersDeviceId = kDefaultParametersDeviceId;
}

}  // namespace orvid::platform
