// `orvid scan --type CODE [--lang fra|ara|eng] [--sandbox | --url URL --token T] [--out DIR]
// (--camera N | FILE...)`: shows the document screen in a window (offscreen without a display) on
// a camera, a clip of the whole document or one picture or clip per side, runs it until the
// document is delivered, then prints the result as JSON and saves its images.
#include <iostream>
#include <variant>

#include "Command.h"
#include "DocumentScan.h"
#include "ScanArguments.h"
#include "ServiceConnection.h"

namespace orvid::cli {

namespace {

using nlohmann::json;

constexpr const char* kUsage =
    "usage: orvid scan --type CODE [--lang fra|ara|eng] [--sandbox | --url URL --token T] [--out DIR]\n"
    "                  (--camera N | FILE...)";

constexpr const char* kAbout = "Shows the document screen and reads a document with it, as a host application would.";

const OptionTable& scanOptions() {
    static const OptionTable table = OptionTable{
        {"--type", "CODE", "document type code, e.g. 0102mar (Moroccan identity card), 03mar (passport);\n"
                           "orvid types lists them"},
        {"--lang", "L", "language of the prompts: fra (default), ara or eng"},
        {"--out", "DIR", "where the side images and face photos are written (default: a new folder\n"
                         "scan-N under the current directory)"},
        {"--camera", "N", "film with camera N (an index or a /dev/video path)"},
        {"FILE...", "", "one clip of the whole document, read side after side, or one picture or clip\n"
                        "per side, shown in turn as each side is read (a picture for up to 20 seconds)"},
    }.with(serviceOptionTable());
    return table;
}

constexpr const char* kNotes = R"(Prints {"documentType", "fields", "sideImages", "facePhotos", "uploaded"} on standard output.
Exit status: 0 the document was delivered, 1 the input ended first (the line says which side was
not read and why) or the camera or service failed, 2 usage error.)";

int runScan(const std::vector<std::string>& args) {
    ScanArguments arguments("scan", {kUsage, kAbout, kNotes}, scanOptions());
    const auto parsed = arguments.parse(args);
    if (!parsed) return arguments.exitStatus();
    DocumentScanRequest request;
    request.type = parsed->value("--type");
    request.lang = parsed->value("--lang", "fra");
    request.camera = parsed->optional("--camera");
    request.files = parsed->files;
    if (request.type.empty()) return arguments.usageError("--type is required");
    if (const auto problem = inputProblem(request.camera, request.files, request.lang))
        return arguments.usageError(*problem);

    ScreenHost host;
    ServiceConnection connection;
    std::string error;
    if (!connection.open(parsed->service, error)) return arguments.failure(error);
    const DocumentScanOutcome outcome = scanDocument(host, request);
    if (outcome.refused) return arguments.usageError(outcome.failure);
    if (!outcome.result) return arguments.failure(outcome.failure);
    const auto described =
        documentJson(*outcome.result, outputFolder(parsed->value("--out"), "scan"), uploadAccepted(), error);
    if (!described) return arguments.failure(error);
    std::cout << described->dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    return 0;
}

const CommandRegistration registration(
    "scan", {"scan --type CODE [--lang L] [--sandbox | --url URL --token T] [--out DIR] (--camera N | FILE...)"
             "  read a document with the document screen",
             runScan, scanOptions()});

}  // namespace

}  // namespace orvid::cli
