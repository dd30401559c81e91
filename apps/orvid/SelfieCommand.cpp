// `orvid selfie [--lang L] [--sandbox | --url URL --token T] [--photos DIR] [--moves 01,04]
// [--out DIR] [--realtime] (--camera N | VIDEO | IMAGES...)`: shows the selfie screen (offscreen without a
// display) on a camera or a recorded video, runs the liveness challenge and the face matching,
// and prints the outcome as JSON.
#include <iostream>

#include "Command.h"
#include "DocumentScan.h"
#include "InputFile.h"
#include "OutputFolder.h"
#include "PrintedJson.h"
#include "ScanArguments.h"
#include "SelfieCapture.h"
#include "StandardOutput.h"

namespace orvid::cli {

namespace {

using nlohmann::json;

// Checks all usage first (input, moves, photos, files, output folder), then opens the connection,
// then captures, so a bad argument costs no network or camera work.
int runSelfie(const std::vector<std::string>& args) {
    ScanArguments arguments(commandInfo("selfie"));
    auto parsed = arguments.parse(args);
    if (!parsed) return arguments.exitStatus();
    SelfieRequest request;
    request.lang = parsed->value("--lang", "fra");
    request.camera = parsed->optional("--camera");
    request.files = parsed->files;
    request.realtime = parsed->flag("--realtime");
    if (const auto problem = inputProblem(request.camera, request.files, request.lang))
        return arguments.usageError(*problem);
    std::string error;
    if (const auto moves = parsed->optional("--moves")) {
        // The moves are applied through the sandbox's control, so they have no effect against any
        // other service.
        if (!parsed->service.sandbox) return arguments.usageError("--moves works with --sandbox only");
        parsed->service.sandboxControl = movesControl(*moves, error);
        if (!parsed->service.sandboxControl) return arguments.usageError(error);
    }
    // Without --photos, the map still holds a "document" key, with an empty list.
    request.photos = {{"document", {}}};
    if (const auto folder = parsed->optional("--photos")) {
        const auto photos = facePhotosIn(*folder, error);
        if (!photos) return arguments.failure(error);
        // Photos over the cap are only a warning; the kept ones are still used.
        if (!photos->leftOut.empty()) std::cerr << "warning: " << photos->leftOut << "\n";
        request.photos = photos->photos;
    }
    if (const auto problem = inputFilesProblem(request.files)) return arguments.failure(*problem);
    const auto folder = OutputFolder::make(parsed->value("--out"), "selfie", error);
    if (!folder) return arguments.failure(error);

    ScreenHost host(parsed->flag("--verbose"));
    ServiceConnection connection;
    // The connection is opened before captureSelfie, because the capture needs a configured
    // library.
    if (!connection.open(parsed->service, error)) return arguments.failure(error);
    const SelfieOutcome outcome = captureSelfie(host, request, *folder);
    if (outcome.refused) return arguments.usageError(outcome.failure);
    // A selfie that could not be written ends the run before any JSON is printed.
    if (outcome.notWritten) return arguments.failure(outcome.failure);
    if (outcome.result) programs::StandardOutput::noteDone("the selfie was sent to the face matching");
    // The JSON is printed even when there is no result, so a failed challenge still shows its
    // moves.
    std::cout << PrintedJson::text(selfieJson(outcome), {json::json_pointer("/matching")}) << "\n";
    if (!outcome.result) return arguments.failure(outcome.failure);
    // A result with no matching answer is checked as an empty string.
    if (const auto matchingFailure = matchingProblem(outcome.result->matchingResult().value_or("")))
        return arguments.failure(*matchingFailure);
    return 0;
}

// Registered when the program starts, under the name "selfie".
const CommandRegistration selfieRegistration("selfie", runSelfie);

}  // namespace

}  // namespace orvid::cli
