// `orvid scan --type CODE [--lang fra|ara|eng] [--sandbox | --url URL --token T] [--out DIR]
// [--realtime] (--camera N | FILE...)`: shows the document screen in a window (offscreen without a
// display) on a camera, a clip of the whole document or one picture or clip per side, runs it
// until the document is delivered, then prints the result as JSON and saves its images.
#include <iostream>
#include <variant>

#include "Command.h"
#include "DocumentScan.h"
#include "InputFile.h"
#include "OutputFolder.h"
#include "PrintedJson.h"
#include "RecognizerModels.h"
#include "ScanArguments.h"
#include "ServiceConnection.h"
#include "StandardOutput.h"

namespace orvid::cli {

namespace {

using nlohmann::json;

int runScan(const std::vector<std::string>& args) {
    ScanArguments arguments(commandInfo("scan"));
    const auto parsed = arguments.parse(args);
    if (!parsed) return arguments.exitStatus();
    DocumentScanRequest request;
    request.type = parsed->value("--type");
    request.lang = parsed->value("--lang", "fra");
    request.camera = parsed->optional("--camera");
    request.files = parsed->files;
    request.realtime = parsed->flag("--realtime");
    if (request.type.empty()) return arguments.usageError("--type is required");
    if (const auto problem = documentTypeProblem(request.type)) return arguments.usageError(*problem);
    if (const auto problem = inputProblem(request.camera, request.files, request.lang))
        return arguments.usageError(*problem);
    if (const auto problem = inputFilesProblem(request.files)) return arguments.failure(*problem);
    if (const auto problem = readersRecognizerProblem()) return arguments.failure(*problem);
    std::string error;
    const auto folder = OutputFolder::make(parsed->value("--out"), "scan", error);
    if (!folder) return arguments.failure(error);

    ScreenHost host(parsed->flag("--verbose"));
    ServiceConnection connection;
    if (!connection.open(parsed->service, error)) return arguments.failure(error);
    const DocumentScanOutcome outcome = scanDocument(host, request, *folder);
    if (outcome.refused) return arguments.usageError(outcome.failure);
    if (!outcome.result) return arguments.failure(outcome.failure);
    const auto uploadFailure = uploadProblem();
    if (!uploadFailure) programs::StandardOutput::noteDone("the extracted data was uploaded");
    std::cout << PrintedJson::text(documentJson(outcome, !uploadFailure)) << "\n";
    return uploadFailure ? arguments.failure(*uploadFailure) : 0;
}

const CommandRegistration scanRegistration("scan", runScan);

}  // namespace

}  // namespace orvid::cli
