// `orvid selfie [--lang L] [--sandbox | --url URL --token T] [--photos DIR] [--moves 01,04]
// [--out DIR] (--camera N | VIDEO | IMAGES...)`: shows the selfie screen (offscreen without a
// display) on a camera or a recorded video, runs the liveness challenge and the face matching,
// and prints the outcome as JSON.
#include <iostream>

#include "Command.h"
#include "DocumentScan.h"
#include "ScanArguments.h"
#include "SelfieCapture.h"

namespace orvid::cli {

namespace {

using nlohmann::json;

constexpr const char* kUsage =
    "usage: orvid selfie [--lang fra|ara|eng] [--sandbox | --url URL --token T] [--photos DIR] [--moves 01,04]\n"
    "                    [--out DIR] (--camera N | VIDEO | IMAGES...)";

constexpr const char* kAbout =
    "Shows the selfie screen: the liveness challenge, then the face matching against document photos.";

const OptionTable& selfieOptions() {
    static const OptionTable table = OptionTable{
        {"--lang", "L", "language of the prompts: fra (default), ara or eng"},
        {"--photos", "DIR", "the document's face photos to match against (e.g. the face-N.jpg files that\n"
                            "`orvid scan` writes); without it no document photo is sent"},
        {"--moves", "LIST", "with --sandbox: the moves it configures, all to pass: 01 blink, 02 turn either\n"
                            "way and back, 03 smile, 04 turn left and back, 05 turn right and back"},
        {"--out", "DIR", "where selfie.jpg is written (default: a new folder selfie-N here)"},
        {"--camera", "N", "film with camera N (an index or a /dev/video path)"},
        {"VIDEO | IMAGES", "", "a video of the person, upright as filmed, or pictures (each shown 3 seconds)"},
    }.with(serviceOptionTable());
    return table;
}

constexpr const char* kNotes = R"(Prints {"liveness": "passed"|"failed", "moves": {"01_1": true, ...}, "matching": {...}, "selfie": PATH}.
Exit status: 0 the challenge passed and the matching answer arrived, 1 the challenge failed or
the input ended first (the line says which move and why) or the camera or service failed, 2 usage
error.)";

int runSelfie(const std::vector<std::string>& args) {
    ScanArguments arguments("selfie", {kUsage, kAbout, kNotes}, selfieOptions());
    auto parsed = arguments.parse(args);
    if (!parsed) return arguments.exitStatus();
    SelfieRequest request;
    request.lang = parsed->value("--lang", "fra");
    request.camera = parsed->optional("--camera");
    request.files = parsed->files;
    if (const auto problem = inputProblem(request.camera, request.files, request.lang))
        return arguments.usageError(*problem);
    std::string error;
    if (const auto moves = parsed->optional("--moves")) {
        if (!parsed->service.sandbox) return arguments.usageError("--moves works with --sandbox only");
        parsed->service.sandboxControl = movesControl(*moves, error);
        if (!parsed->service.sandboxControl) return arguments.usageError(error);
    }
    request.photos = {{"document", {}}};
    if (const auto folder = parsed->optional("--photos")) {
        const auto photos = facePhotosIn(*folder, error);
        if (!photos) return arguments.usageError(error);
        request.photos = *photos;
    }

    ScreenHost host;
    ServiceConnection connection;
    if (!connection.open(parsed->service, error)) return arguments.failure(error);
    const SelfieOutcome outcome = captureSelfie(host, request);
    if (outcome.refused) return arguments.usageError(outcome.failure);
    const auto described = selfieJson(outcome, outputFolder(parsed->value("--out"), "selfie"), error);
    if (!described) return arguments.failure(error);
    std::cout << described->dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    return outcome.result ? 0 : arguments.failure(outcome.failure);
}

const CommandRegistration registration(
    "selfie", {"selfie [--lang L] [--sandbox | --url URL --token T] [--photos DIR] [--moves 01,04] [--out DIR]"
               " (--camera N | VIDEO | IMAGES...)  the liveness challenge and face matching",
               runSelfie, selfieOptions()});

}  // namespace

}  // namespace orvid::cli
