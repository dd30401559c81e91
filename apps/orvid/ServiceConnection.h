#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SandboxServer.h"
#include "orvid/OrvIdError.h"

namespace orvid::cli {

// The token in $ORVID_TOKEN, where it stays out of the process list; `fallback` when it is unset
// or empty.
std::string environmentToken(const std::string& fallback);

// How a command reaches the parameters service: the sandbox started in this process, an address
// given by the user, or the library's own address.
struct ServiceOptions {
    std::string url;
    bool sandbox = false;
    std::string token = environmentToken("sandbox-token");  // --token replaces it
    std::string bundleId = "org.orvid.cli";
    int timeoutSeconds = 60;
    // With the sandbox: a control document applied before the configuration is loaded (for
    // example the selfie moves it configures). The answer it changes is always stored, whatever
    // an earlier run stored.
    std::optional<nlohmann::json> sandboxControl;
};

// Takes the service option at args[i] ("--sandbox", "--url URL", "--token T", "--bundle-id ID",
// "--timeout SECONDS"), moving i past its value. Nothing when args[i] is another option; an error
// line (without the command's name) when its value is missing or wrong.
enum class OptionMatch { notMine, taken, wrong };
OptionMatch takeServiceOption(const std::vector<std::string>& args, std::size_t& i, ServiceOptions& options,
                              std::string& error);
// The options together: "--url and --sandbox exclude each other".
std::optional<std::string> serviceOptionsProblem(const ServiceOptions& options);

// Sets the library up and loads its configuration from the service.
class ServiceConnection {
public:
    // Starts the sandbox when asked, then loads; false with a one-line reason on failure.
    bool open(const ServiceOptions& options, std::string& error);
    // The parameters address used.
    const std::string& parametersUrl() const { return url_; }
    sandbox::SandboxServer* sandbox() const { return sandbox_.get(); }

private:
    std::unique_ptr<sandbox::SandboxServer> sandbox_;
    std::string url_;
};

// "domain D, code C, key "value", ..." for an error line.
std::string describe(const OrvIdError& error);

}  // namespace orvid::cli
