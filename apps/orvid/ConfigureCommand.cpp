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
#include "PrintedJson.h"
#include "ScanArguments.h"
#include "ServiceConnection.h"
#include "core/OrvIdConf.h"
#include "core/OrvIdConfigure.h"
#include "core/SdkSetting.h"
#include "core/orvIdDataFile.h"
#include "core/orvIdParams.h"
#include "platform/base/Console.h"
#include "platform/base/DeviceInfo.h"
#include "platform/base/Documents.h"
#include "platform/net/HttpClient.h"

namespace orvid::cli {

namespace {

using nlohmann::json;

// Product and service codes whose active checks configurationJson lists as the liveness moves;
// document types use kDocumentProduct from Command.h.
constexpr const char* kFaceProduct = "02";
constexpr const char* kFaceService = "01";

// What parseOptions gives runConfigure: the service options as parsed, and whether --json was
// given.
struct ConfigureOptions {
    ServiceOptions service;
    bool asJson = false;
};

// Display names for document check codes; a code absent here prints as "unknown" through nameOf,
// so a code the service adds still shows, only unnamed.
const std::map<std::string, std::string>& checkNames() {
    static const std::map<std::string, std::string> names = {{"11", "document detection"},
                                                             {"13", "readability"},
                                                             {"01", "holder photo"},
                                                             {"04", "front and back match"},
                                                             {"06", "validity date"}};
    return names;
}

// Display names for liveness move codes, the same codes the --moves help of the selfie command
// lists; an unlisted code prints as "unknown".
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

// Parses with the configure entry's option table. exitStatus is copied from the parser whether or
// not parsing succeeded, so on a nullopt return the caller returns it as it stands. Configure
// takes no positional arguments: the first one left in files is reported as unknown.
std::optional<ConfigureOptions> parseOptions(const std::vector<std::string>& args, int& exitStatus) {
    ScanArguments arguments(commandInfo("configure"));
    const auto parsed = arguments.parse(args);
    exitStatus = arguments.exitStatus();
    if (!parsed) return std::nullopt;
    if (!parsed->files.empty()) {
        exitStatus = arguments.usageError("unknown argument '" + parsed->files.front() + "'");
        return std::nullopt;
    }
    return ConfigureOptions{parsed->service, parsed->flag("--json")};
}

// Reads everything from the shared parameter, setting and configuration objects, so runConfigure
// calls it only after connection.open succeeded. Each active document type gets its active checks
// as {id, name}; the database is the documents directory joined with orvIdDataFile::dbPath, or an
// empty string when no documents directory is known.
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
        {"database", documentsDir.empty()
                         ? std::string()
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

// With names, [{"id":"01","name":"blink"},{"id":"04","name":"turn left and back"}] gives "01
// blink, 04 turn left and back"; without, ["fra","eng"] gives "fra eng"; an empty list gives
// "(none)".
std::string joinedCodes(const json& list, bool withNames) {
    std::string text;
    for (const auto& item : list) {
        if (!text.empty()) text += withNames ? ", " : " ";
        if (withNames) text += item["id"].get<std::string>() + " " + item["name"].get<std::string>();
        else text += item.get<std::string>();
    }
    return text.empty() ? "(none)" : text;
}

// The summary with every text made safe for a terminal: the service names the types, languages
// and colours, and chooses what they hold.
json terminalSafeCopy(const json& value) {
    // Strings are replaced by their terminalSafe form; arrays and objects are copied and each
    // element or value cleaned in turn; numbers and booleans are kept. Object keys are not passed
    // through, and every key here comes from configurationJson's own literals.
    if (value.is_string()) return terminalSafe(value.get<std::string>());
    json copy = value;
    if (value.is_structured())
        for (auto& item : copy) item = terminalSafeCopy(item);
    return copy;
}

// Expects the shape configurationJson builds: each get<> throws nlohmann's type_error on a value
// of another type, which main reports as a one-line failure.
void printReadable(const json& summary) {
    std::cout << "parameters: " << summary["parameters_url"].get<std::string>() << "\n"
              << "database: " << summary["database"].get<std::string>() << "\n"
              << "configured: " << (summary["configured"].get<bool>() ? "yes" : "no") << " (timestamp "
              << summary["timestamp"].get<std::string>() << ")\n"
              << "document types and their checks:\n";
    if (summary["documents"].empty()) std::cout << "  (none)\n";
    for (const auto& document : summary["documents"])
        std::cout << "  " << document["type"].get<std::string>() << ": "
                  << joinedCodes(document["checks"], true) << "\n";
    std::cout << "document languages: " << joinedCodes(summary["document_languages"], false) << "\n"
              << "selfie languages: " << joinedCodes(summary["selfie_languages"], false) << "\n"
              << "liveness moves: " << joinedCodes(summary["moves"], true) << "\n"
              << "colours:";
    // An empty colour setting prints as "(none)" so that each key on the line is still followed by
    // a value.
    for (const auto& [key, value] : summary["colours"].items())
        std::cout << " " << key << " "
                  << (value.get<std::string>().empty() ? "(none)" : value.get<std::string>());
    std::cout << "\nsession: " << summary["session"].get<std::string>() << "\n";
}

// The options are parsed before any connection, the sandbox address is told even when loading
// fails, and the summary is built only after a successful load.
int runConfigure(const std::vector<std::string>& args) {
    int exitStatus = 0;
    const auto options = parseOptions(args, exitStatus);
    if (!options) return exitStatus;

    ServiceConnection connection;
    std::string error;
    const bool loaded = connection.open(options->service, error);
    if (connection.sandbox())
        std::cerr << "orvid configure: sandbox service at " << connection.sandbox()->baseUrl() << "\n";
    if (!loaded) {
        // The error text can come from the service, so it too goes through terminalSafe.
        std::cerr << "orvid configure: " << terminalSafe(error) << "\n";
        return 1;
    }
    const std::string usedUrl = connection.parametersUrl();

    // The session identifier is asked for only once the parameters have loaded.
    const json summary = configurationJson(usedUrl, OrvIdConfigure::shared().generateOrvIdGuide());
    // The JSON form is printed from the summary as built; only the readable lines pass through
    // terminalSafeCopy.
    if (options->asJson) std::cout << PrintedJson::text(summary) << "\n";
    else printReadable(terminalSafeCopy(summary));
    return 0;
}

// A namespace-scope object: its constructor adds "configure" to commands() during static
// initialization, before main looks the name up; commands() returns a function-local static, so
// the map exists whichever file is initialized first.
const CommandRegistration configureRegistration("configure", runConfigure);

}  // namespace

}  // namespace orvid::cli
