// `orvid configure [--url URL | --sandbox] [--token TOKEN] [--bundle-id ID] [--timeout SECONDS] [--json]`:
// sets the library up, loads the parameters and prints what is configured, with a session
// identifier. Without --url or --sandbox the library's own parameters address is used.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "Command.h"
#include "SandboxServer.h"
#include "core/OrvIdConf.h"
#include "core/OrvIdConfigure.h"
#include "core/SdkSetting.h"
#include "core/orvIdDataFile.h"
#include "core/orvIdParams.h"
#include "platform/DeviceInfo.h"
#include "platform/Documents.h"
#include "platform/HttpClient.h"

namespace orvid::cli {

namespace {

using nlohmann::json;

constexpr const char* kUsage =
    "usage: orvid configure [--url URL | --sandbox] [--token TOKEN] [--bundle-id ID] [--timeout SECONDS] [--json]";
constexpr const char* kDocumentProduct = "01";
constexpr const char* kFaceProduct = "02";
constexpr const char* kFaceService = "01";

struct ConfigureOptions {
    std::string url;
    bool sandbox = false;
    std::string token = "sandbox-token";
    std::string bundleId = "org.orvid.cli";
    int timeoutSeconds = 60;
    bool asJson = false;
};

const std::map<std::string, std::string>& checkNames() {
    static const std::map<std::string, std::string> names = {
        {"11", "document detection"}, {"13", "readability"},  {"01", "holder photo"},
        {"04", "front and back match"}, {"06", "validity date"}};
    return names;
}

const std::map<std::string, std::string>& moveNames() {
    static const std::map<std::string, std::string> names = {{"01", "blink"},
                                                             {"02", "turn either way and back"},
                                                             {"03", "smile"},
                                                             {"04", "turn left and back"},
                                                             {"05", "turn right and back"}};
    return names;
}

std::string nameOf(const std::map<std::string, std::string>& names, const std::string& code) {
    auto found = names.find(code);
    return found == names.end() ? "unknown" : found->second;
}

std::optional<ConfigureOptions> parseOptions(const std::vector<std::string>& args) {
    ConfigureOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                std::cerr << "orvid configure: " << arg << " needs a value\n";
                return false;
            }
            out = args[++i];
            return true;
        };
        if (arg == "--sandbox") {
            options.sandbox = true;
        } else if (arg == "--json") {
            options.asJson = true;
        } else if (arg == "--url") {
            if (!value(options.url)) return std::nullopt;
            if (!http::isAllowedUrl(options.url)) {
                std::cerr << "orvid configure: '" << options.url << "' is not an http or https address\n";
                return std::nullopt;
            }
        } else if (arg == "--token") {
            if (!value(options.token)) return std::nullopt;
        } else if (arg == "--bundle-id") {
            if (!value(options.bundleId)) return std::nullopt;
        } else if (arg == "--timeout") {
            std::string text;
            if (!value(text)) return std::nullopt;
            char* end = nullptr;
            const long seconds = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || seconds < 1 || seconds > 600) {
                std::cerr << "orvid configure: --timeout takes a number of seconds from 1 to 600\n";
                return std::nullopt;
            }
            options.timeoutSeconds = static_cast<int>(seconds);
        } else {
            std::cerr << "orvid configure: unknown argument '" << arg << "'\n";
            return std::nullopt;
        }
    }
    if (options.sandbox && !options.url.empty()) {
        std::cerr << "orvid configure: --url and --sandbox exclude each other\n";
        return std::nullopt;
    }
    return options;
}

struct LoadOutcome {
    bool success = false;
    std::optional<OrvIdError> error;
};

// Loads the parameters; nothing when no answer came in time.
std::optional<LoadOutcome> loadConfiguration(int timeoutSeconds) {
    OrvIdConf::shared().setRequestTimeout(std::chrono::seconds(timeoutSeconds));
    auto promise = std::make_shared<std::promise<LoadOutcome>>();
    auto future = promise->get_future();
    OrvIdConfigure::shared().loadAndConfigure([promise](bool success, std::optional<OrvIdError> error) {
        promise->set_value({success, std::move(error)});
    });
    // The request gives up after its own time-out; the margin covers storing the answer.
    if (future.wait_for(std::chrono::seconds(timeoutSeconds + 30)) != std::future_status::ready) return std::nullopt;
    return future.get();
}

std::string describe(const OrvIdError& error) {
    std::ostringstream text;
    text << "domain " << error.domain << ", code " << error.code;
    for (const auto& [key, value] : error.userInfo) text << ", " << key << " \"" << value << "\"";
    return text.str();
}

json configurationJson(const std::string& parametersUrl, const std::string& guide) {
    orvIdParams& params = orvIdParams::shared();
    json documents = json::array();
    for (const auto& type : params.getActiveServices(kDocumentProduct)) {
        json checks = json::array();
        for (const auto& id : params.getActiveChecks(kDocumentProduct, type))
            checks.push_back({{"id", id}, {"name", nameOf(checkNames(), id)}});
        documents.push_back({{"type", type}, {"checks", checks}});
    }
    json moves = json::array();
    for (const auto& id : params.getActiveChecks(kFaceProduct, kFaceService))
        moves.push_back({{"id", id}, {"name", nameOf(moveNames(), id)}});
    SdkSetting& settings = SdkSetting::shared();
    const std::string documentsDir = platform::documentsDirectory();
    return {
        {"parameters_url", parametersUrl},
        {"database", documentsDir.empty() ? std::string()
                                          : (std::filesystem::path(documentsDir) / orvIdDataFile::dbPath).string()},
        {"configured", OrvIdConf::shared().configDidLoaded()},
        {"timestamp", params.getCurrentTimeStamp()},
        {"documents", documents},
        {"document_languages", params.getActiveLamguages(kDocumentProduct)},
        {"selfie_languages", params.getActiveLamguages(kFaceProduct)},
        {"moves", moves},
        {"colours",
         {{"corners_color", settings.corners_color.get()},
          {"detected_face_color", settings.detected_face_color.get()},
          {"detected_text_color", settings.detected_text_color.get()},
          {"text_color", settings.text_color.get()}}},
        {"session", guide},
    };
}

std::string joinedCodes(const json& list, bool withNames) {
    std::string text;
    for (const auto& item : list) {
        if (!text.empty()) text += withNames ? ", " : " ";
        if (withNames)
            text += item["id"].get<std::string>() + " " + item["name"].get<std::string>();
        else
            text += item.get<std::string>();
    }
    return text.empty() ? "(none)" : text;
}

void printReadable(const json& summary) {
    std::cout << "parameters: " << summary["parameters_url"].get<std::string>() << "\n"
              << "database: " << summary["database"].get<std::string>() << "\n"
              << "configured: " << (summary["configured"].get<bool>() ? "yes" : "no") << " (timestamp "
              << summary["timestamp"].get<std::string>() << ")\n"
              << "document types and their checks:\n";
    if (summary["documents"].empty()) std::cout << "  (none)\n";
    for (const auto& document : summary["documents"])
        std::cout << "  " << document["type"].get<std::string>() << ": " << joinedCodes(document["checks"], true)
                  << "\n";
    std::cout << "document languages: " << joinedCodes(summary["document_languages"], false) << "\n"
              << "selfie languages: " << joinedCodes(summary["selfie_languages"], false) << "\n"
              << "liveness moves: " << joinedCodes(summary["moves"], true) << "\n"
              << "colours:";
    for (const auto& [key, value] : summary["colours"].items())
        std::cout << " " << key << " " << (value.get<std::string>().empty() ? "(none)" : value.get<std::string>());
    std::cout << "\nsession: " << summary["session"].get<std::string>() << "\n";
}

int runConfigure(const std::vector<std::string>& args) {
    const auto options = parseOptions(args);
    if (!options) {
        std::cerr << kUsage << "\n";
        return 2;
    }

    std::unique_ptr<sandbox::SandboxServer> sandbox;
    std::string url = options->url;
    if (options->sandbox) {
        sandbox = std::make_unique<sandbox::SandboxServer>();
        std::string error;
        if (!sandbox->start(&error)) {
            std::cerr << "orvid configure: the sandbox could not start: " << error << "\n";
            return 1;
        }
        url = sandbox->url("/get_parameters");
        std::cerr << "orvid configure: sandbox service at " << sandbox->baseUrl() << "\n";
    }

    platform::DeviceInfo::shared().setBundleIdentifier(options->bundleId);
    OrvIdConfigure::shared().setup(options->token);
    // The host's address replaces the one the library would use (stored or built in).
    if (!url.empty()) SdkSetting::shared().paramServerUrl.set(url);
    const std::string usedUrl = SdkSetting::shared().paramServerUrl.get();

    const auto outcome = loadConfiguration(options->timeoutSeconds);
    http::waitForAll();
    if (!outcome) {
        std::cerr << "orvid configure: no answer from " << usedUrl << "\n";
        return 1;
    }
    if (!outcome->success) {
        std::cerr << "orvid configure: the configuration could not be loaded from " << usedUrl;
        if (outcome->error) std::cerr << ": " << describe(*outcome->error);
        std::cerr << "\n";
        return 1;
    }

    const json summary = configurationJson(usedUrl, OrvIdConfigure::shared().generateOrvIdGuide());
    if (options->asJson)
        std::cout << summary.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    else
        printReadable(summary);
    return 0;
}

const CommandRegistration registration(
    "configure", {"configure [--url URL | --sandbox] [--token TOKEN] [--json]  load the parameters and print what is configured",
                  runConfigure});

}  // namespace

}  // namespace orvid::cli
