#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/LoadedConfiguration.h"
#include "orvid/OrvIdError.h"

namespace orvid {

// The exchange with the remote parameters service.
class OrvIdConf {
public:
    // (success, the answer's response_data when it carries a new configuration, error).
    using Completion = std::function<void(bool, std::optional<nlohmann::json>, std::optional<OrvIdError>)>;

    // The error code of an answer that could not be understood or configures nothing.
    static constexpr int kNotUnderstood = 402;

    static OrvIdConf& shared();

    // Posts the stored timestamp and the identity fields; the completion runs exactly once, on
    // a network thread. A new configuration is handed over only once it has been checked whole,
    // and without setting configDidLoaded: the receiver sets it once the configuration is stored.
    // An answer whose timestamp is the stored one is a success only while a configuration is
    // stored: with none, its configuration is taken as new and must be whole (else 402).
    void getConf(Completion completion);
    // The same, for the given stored configuration (its timestamp is sent).
    void getConf(const LoadedConfiguration& stored, Completion completion);

    // The form body: "key=value" pairs joined with "&", keys and values percent-encoded.
    static std::string getPostString(const std::vector<std::pair<std::string, std::string>>& params);

    // True after a successful answer whose configuration, when new, has been stored; false after
    // a failed one (memory only).
    bool configDidLoaded() const { return configDidLoaded_.load(); }
    void setConfigDidLoaded(bool loaded) { configDidLoaded_.store(loaded); }

    // The configuration the last successful load left in force; nothing before one.
    std::shared_ptr<const LoadedConfiguration> loadedConfiguration() const;
    void setLoadedConfiguration(std::shared_ptr<const LoadedConfiguration> loaded);

    // The status of the last answer that parsed as JSON.
    std::string status_code() const;
    std::string status_label() const;

    // How long a request may take before it fails (60 s unless changed).
    void setRequestTimeout(std::chrono::seconds timeout) { timeoutSeconds_.store(timeout.count()); }

    // Tests only: the state of a new process.
    static void resetForTesting();

private:
    OrvIdConf() = default;
    void handleReply(const LoadedConfiguration& stored, const std::string& transportError,
                     const std::string& body, std::chrono::steady_clock::time_point deadline,
                     const Completion& completion);
    void setStatus(std::string code, std::string label);

    std::atomic<bool> configDidLoaded_{false};
    std::atomic<std::chrono::seconds::rep> timeoutSeconds_{60};
    mutable std::mutex statusMutex_;  // also guards loaded_
    std::string status_code_;
    std::string status_label_;
    std::shared_ptr<const LoadedConfiguration> loaded_;
};

}  // namespace orvid
