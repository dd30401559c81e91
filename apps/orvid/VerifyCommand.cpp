// `orvid verify --type CODE [--lang L] [--sandbox | --url URL --token T] [--moves LIST] [--out DIR]
// DOCUMENT-FILES... --selfie VIDEO`: the whole road a host runs: the document screen on the
// document's files, then the selfie screen on the video with the document's face photos.
#include <iostream>

#include "Command.h"
#include "DocumentScan.h"
#include "ScanArguments.h"
#include "SelfieCapture.h"

namespace orvid::cli {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: orvid verify --type CODE [--lang fra|ara|eng] [--sandbox | --url URL --token T] [--moves 01,04]\n"
    "                    [--out DIR] DOCUMENT-FILE... --selfie VIDEO";

constexpr const char* kAbout = R"(Verifies a person: reads the document with the document screen, then runs the selfie screen
and matches the selfie against the document's face photos.)";

const OptionTable& verifyOptions() {
    static const OptionTable table = OptionTable{
        {"--type", "CODE", "document type code, e.g. 0102mar (Moroccan identity card), 03mar (passport);\n"
                           "orvid types lists them"},
        {"--lang", "L", "language of the prompts: fra (default), ara or eng"},
        {"--moves", "LIST", "with --sandbox: the selfie moves it configures (see `orvid selfie --help`)"},
        {"--out", "DIR", "where the images are written (default: a new folder verify-N here)"},
        {"DOCUMENT-FILE", "", "one clip of the whole document, or one picture or clip per side"},
        {"--selfie", "VIDEO", "a video of the person, upright as filmed"},
    }.with(serviceOptionTable());
    return table;
}

constexpr const char* kNotes = R"(Prints {"document": {...as orvid scan...}, "selfie": {...as orvid selfie...}}.
Exit status: 0 the document was delivered, the challenge passed and the matching answer arrived;
1 otherwise (the line says which step failed and why); 2 usage error.)";

int runVerify(const std::vector<std::string>& args) {
    ScanArguments arguments("verify", {kUsage, kAbout, kNotes}, verifyOptions());
    auto parsed = arguments.parse(args);
    if (!parsed) return arguments.exitStatus();
    DocumentScanRequest document;
    document.type = parsed->value("--type");
    document.lang = parsed->value("--lang", "fra");
    document.files = parsed->files;
    if (document.type.empty()) return arguments.usageError("--type is required");
    if (!parsed->optional("--selfie")) return arguments.usageError("--selfie VIDEO is required");
    if (const auto problem = inputProblem(std::nullopt, document.files, document.lang))
        return arguments.usageError(*problem);
    SelfieRequest selfie;
    selfie.lang = document.lang;
    selfie.files = {*parsed->optional("--selfie")};
    if (const auto problem = inputProblem(std::nullopt, selfie.files, selfie.lang))
        return arguments.usageError(*problem);
    std::string error;
    if (const auto moves = parsed->optional("--moves")) {
        if (!parsed->service.sandbox) return arguments.usageError("--moves works with --sandbox only");
        parsed->service.sandboxControl = movesControl(*moves, error);
        if (!parsed->service.sandboxControl) return arguments.usageError(error);
    }

    ScreenHost host;
    ServiceConnection connection;
    if (!connection.open(parsed->service, error)) return arguments.failure(error);
    const fs::path folder = outputFolder(parsed->value("--out"), "verify");
    const DocumentScanOutcome scanned = scanDocument(host, document);
    if (scanned.refused) return arguments.usageError(scanned.failure);
    if (!scanned.result) return arguments.failure("document: " + scanned.failure);
    const auto documentDescribed = documentJson(*scanned.result, folder / "document", uploadAccepted(), error);
    if (!documentDescribed) return arguments.failure(error);

    selfie.photos = facePhotosOf(scanned.result->documentPhoto());
    const SelfieOutcome captured = captureSelfie(host, selfie);
    if (captured.refused) return arguments.usageError(captured.failure);
    const auto selfieDescribed = selfieJson(captured, folder / "selfie", error);
    if (!selfieDescribed) return arguments.failure(error);
    const json described{{"document", *documentDescribed}, {"selfie", *selfieDescribed}};
    std::cout << described.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    return captured.result ? 0 : arguments.failure("selfie: " + captured.failure);
}

const CommandRegistration registration(
    "verify", {"verify --type CODE [--lang L] [--sandbox | --url URL --token T] [--moves LIST] [--out DIR]"
               " DOCUMENT-FILE... --selfie VIDEO  document then selfie, as a host runs them",
               runVerify, verifyOptions()});

}  // namespace

}  // namespace orvid::cli
