#include "ServiceConnection.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <sstream>
#include <vector>

#include "DisplayName.h"
#include "HeldConsole.h"
#include "OutputFolder.h"
#include "WholeNumber.h"
#include "core/OrvIdConf.h"
#include "core/OrvIdConfigure.h"
#include "core/SdkSetting.h"
#include "core/orvMultipartRequest.h"
#include "platform/base/Console.h"
#include "platform/base/DeviceInfo.h"
#include "platform/net/HttpClient.h"

namespace orvid::cli {

namespace {

// Process ids are at most 4194304 (pid_max's bound).
constexpr std::size_t kProcessIdDigits = 7;

struct LoadOutcome {
    bool success = false;
    std::optional<OrvIdError> error;
    std::vector<std::string> consoleLines;  // what the library said meanwhile
};

// Loads the parameters; nothing when no answer came in time.
std::optional<LoadOutcome> loadConfiguration(int timeoutSeconds) {
    HeldConsole console;
    OrvIdConf::shared().setRequestTimeout(std::chrono::seconds(timeoutSeconds));
    // The upload and the face matching are bounded by the same time.
    orvMultipartRequest::setRequestTimeout(std::chrono::seconds(timeoutSeconds));
    auto promise = std::make_shared<std::promise<LoadOutcome>>();
    auto future = promise->get_future();
    OrvIdConfigure::shared().loadAndConfigure([promise](bool success, std::optional<OrvIdError> error) {
        promise->set_value({success, std::move(error), {}});
    });
    // The request gives up after its own time-out; the margin covers storing the answer.
    if (future.wait_for(std::chrono::seconds(timeoutSeconds + 30)) != std::future_status::ready)
        return std::nullopt;
    http::waitForAll();
    LoadOutcome outcome = future.get();
    outcome.consoleLines = console.lines();
    return outcome;
}

// A timestamp no other run gives: the time, then this process's id. The library keeps the
// configuration it stored while the service answers with the same timestamp, and two runs started
// in the same millisecond would otherwise take each other's.
std::string runStamp() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::string process = std::to_string(::getpid());
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) +
           std::string(kProcessIdDigits - std::min(process.size(), kProcessIdDigits), '0') + process;
}

// The control of the sandbox started for this run. Its answer carries a timestamp of this run, so
// that what the run asked for (its moves, the sandbox's addresses) is stored and used over what
// another run left in the Documents folder. It names no parameters address: the sandbox is gone
// once the run ends, and a later run without --url asks the library's own address.
nlohmann::json controlForThisRun(std::optional<nlohmann::json> given) {
    nlohmann::json control = given.value_or(nlohmann::json::object());
    nlohmann::json& parameters = control["get_parameters"];
    if (!parameters.is_object()) parameters = nlohmann::json::object();
    if (!parameters.contains("timestamp")) parameters["timestamp"] = runStamp();
    nlohmann::json& patch = parameters["patch"];
    if (!patch.is_object()) patch = nlohmann::json::object();
    patch["response_data"]["channel_params"]["get_parameters_url"] = "";
    return control;
}

}  // namespace

std::string environmentToken(const std::string& fallback) {
    const char* token = std::getenv("ORVID_TOKEN");
    return token && *token ? std::string(token) : fallback;
}

OptionMatch takeServiceOption(const std::vector<std::string>& args, std::size_t& i, ServiceOptions& options,
                              std::string& error) {
    const std::string& arg = args[i];
    auto value = [&](std::string& out) {
        if (i + 1 >= args.size()) {
            error = arg + " needs a value";
            return false;
        }
        out = args[++i];
        return true;
    };
    if (arg == "--sandbox") {
        options.sandbox = true;
        return OptionMatch::taken;
    }
    if (arg == "--url") {
        if (!value(options.url)) return OptionMatch::wrong;
        if (!http::isAllowedUrl(options.url)) {
            error = displayName(options.url) + " is not an http or https address";
            return OptionMatch::wrong;
        }
        return OptionMatch::taken;
    }
    if (arg == "--token") return value(options.token) ? OptionMatch::taken : OptionMatch::wrong;
    if (arg == "--bundle-id") return value(options.bundleId) ? OptionMatch::taken : OptionMatch::wrong;
    if (arg == "--timeout") {
        std::string text;
        if (!value(text)) return OptionMatch::wrong;
        const auto seconds = programs::wholeNumber(text, 1, 600);
        if (!seconds) {
            error = "--timeout takes a number of seconds from 1 to 600";
            return OptionMatch::wrong;
        }
        options.timeoutSeconds = static_cast<int>(*seconds);
        return OptionMatch::taken;
    }
    return OptionMatch::notMine;
}

std::optional<std::string> serviceOptionsProblem(const ServiceOptions& options) {
    if (options.sandbox && !options.url.empty()) return std::string("--url and --sandbox exclude each other");
    return std::nullopt;
}

bool ServiceConnection::open(const ServiceOptions& options, std::string& error) {
    if (const auto problem = documentsFolderProblem()) {
        error = *problem;
        return false;
    }
    url_ = options.url;
    if (options.sandbox) {
        sandbox::SandboxServer::Options sandboxOptions;
        sandboxOptions.ownTimestamp = true;
        sandbox_ = std::make_unique<sandbox::SandboxServer>(sandboxOptions);
        std::string problem;
        if (!sandbox_->start(&problem)) {
            sandbox_.reset();
            error = "the sandbox could not start: " + problem;
            return false;
        }
        url_ = sandbox_->url("/get_parameters");
        if (!sandbox_->applyControl(controlForThisRun(options.sandboxControl), problem)) {
            error = "the sandbox refused its settings: " + problem;
            return false;
        }
    }
    platform::DeviceInfo::shared().setBundleIdentifier(options.bundleId);
    OrvIdConfigure::shared().setup(options.token);
    // The host's address replaces the one the library would use (stored or built in).
    if (!url_.empty()) SdkSetting::shared().paramServerUrl.set(url_);
    url_ = SdkSetting::shared().paramServerUrl.get();

    const auto outcome = loadConfiguration(options.timeoutSeconds);
    http::waitForAll();
    if (!outcome) {
        error = "no answer from " + url_;
        return false;
    }
    // A request that failed on its way (500) is told by the library as the transport's reason,
    // last; that reason joins the one line. Anything else it said is passed on as it was.
    const bool requestFailed = !outcome->success && outcome->error && outcome->error->code == 500;
    if (!requestFailed)
        for (const auto& line : outcome->consoleLines) consoleLog(line);
    if (!outcome->success) {
        error = "the configuration could not be loaded from " + url_;
        if (outcome->error) error += ": " + describe(*outcome->error);
        if (requestFailed) {
            error += ", the service could not be reached";
            if (!outcome->consoleLines.empty()) error += " (" + outcome->consoleLines.back() + ")";
        }
        return false;
    }
    return true;
}

std::string describe(const OrvIdError& error) {
    std::ostringstream text;
    text << "domain " << error.domain << ", code " << error.code;
    for (const auto& [key, value] : error.userInfo) text << ", " << key << " \"" << value << "\"";
    return terminalSafe(text.str());  // the status label is the service's own text
}

}  // namespace orvid::cli
