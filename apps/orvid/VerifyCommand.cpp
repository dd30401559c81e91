// `orvid verify --type CODE [--lang L] [--sandbox | --url URL --token T] [--moves LIST] [--out DIR]
// [--realtime] DOCUMENT-FILES... --selfie VIDEO`: the whole road a host runs: the document screen on the
// document's files, then the selfie screen on the video with the document's face photos.
#include <iostream>

#include "Command.h"
#include "DocumentScan.h"
#include "InputFile.h"
#include "OutputFolder.h"
#include "PrintedJson.h"
#include "RecognizerModels.h"
#include "ScanArguments.h"
#include "SelfieCapture.h"
#include "StandardOutput.h"

namespace orvid::cli {

namespace {

using nlohmann::json;

int runVerify(const std::vector<std::string>& args) {
    ScanArguments arguments(commandInfo("verify"));
    auto parsed = arguments.parse(args);
    if (!parsed) return arguments.exitStatus();
    DocumentScanRequest document;
    document.type = parsed->value("--type");
    document.lang = parsed->value("--lang", "fra");
    document.files = parsed->files;
    document.realtime = parsed->flag("--realtime");
    if (document.type.empty()) return arguments.usageError("--type is required");
    if (const auto problem = documentTypeProblem(document.type)) return arguments.usageError(*problem);
    if (!parsed->optional("--selfie")) return arguments.usageError("--selfie VIDEO is required");
    if (const auto problem = inputProblem(std::nullopt, document.files, document.lang))
        return arguments.usageError(*problem);
    SelfieRequest selfie;
    selfie.lang = document.lang;
    selfie.files = {*parsed->optional("--selfie")};
    selfie.realtime = document.realtime;
    if (const auto problem = inputProblem(std::nullopt, selfie.files, selfie.lang))
        return arguments.usageError(*problem);
    std::string error;
    if (const auto moves = parsed->optional("--moves")) {
        if (!parsed->service.sandbox) return arguments.usageError("--moves works with --sandbox only");
        parsed->service.sandboxControl = movesControl(*moves, error);
        if (!parsed->service.sandboxControl) return arguments.usageError(error);
    }
    if (const auto problem = inputFilesProblem(document.files))
        return arguments.failure("document: " + *problem);
    if (const auto problem = inputFilesProblem(selfie.files)) return arguments.failure("selfie: " + *problem);
    if (const auto problem = readersRecognizerProblem()) return arguments.failure(*problem);
    const auto folder = OutputFolder::make(parsed->value("--out"), "verify", error);
    if (!folder) return arguments.failure(error);
    const auto documentFolder = folder->subfolder("document", error);
    if (!documentFolder) return arguments.failure(error);
    const auto selfieFolder = folder->subfolder("selfie", error);
    if (!selfieFolder) return arguments.failure(error);

    ScreenHost host(parsed->flag("--verbose"));
    ServiceConnection connection;
    if (!connection.open(parsed->service, error)) return arguments.failure(error);
    const DocumentScanOutcome scanned = scanDocument(host, document, *documentFolder);
    if (scanned.refused) return arguments.usageError(scanned.failure);
    if (!scanned.result) return arguments.failure("document: " + scanned.failure);
    const auto uploadFailure = uploadProblem();
    if (!uploadFailure) programs::StandardOutput::noteDone("the extracted data was uploaded");

    // The document's data has left: its result is printed whatever happens to the selfie.
    selfie.photos = facePhotosOf(scanned.result->documentPhoto());
    const SelfieOutcome captured = captureSelfie(host, selfie, *selfieFolder);
    if (captured.result && !captured.notWritten)
        programs::StandardOutput::noteDone("the selfie was sent to the face matching");
    const json described{{"document", documentJson(scanned, !uploadFailure)},
                         {"selfie", captured.refused ? json(nullptr) : selfieJson(captured)}};
    std::cout << PrintedJson::text(described, {json::json_pointer("/selfie/matching")}) << "\n";
    if (captured.refused) return arguments.usageError(captured.failure);
    if (captured.notWritten || !captured.result) return arguments.failure("selfie: " + captured.failure);
    if (uploadFailure) return arguments.failure("document: " + *uploadFailure);
    if (const auto matchingFailure = matchingProblem(captured.result->matchingResult().value_or("")))
        return arguments.failure("selfie: " + *matchingFailure);
    return 0;
}

const CommandRegistration verifyRegistration("verify", runVerify);

}  // namespace

}  // namespace orvid::cli
