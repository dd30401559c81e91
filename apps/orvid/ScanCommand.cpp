// `orvid scan --type CODE [--lang fra|ara|eng] [--sandbox | --url URL --token T] [--out DIR]
// (--camera N | FILE...)`: shows the document screen in a window (offscreen without a display) on
// a camera, a clip of the whole document or one picture or clip per side, runs it until the
// document is delivered, then prints the result as JSON and saves its images.
#include <QApplication>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <unistd.h>
#include <variant>

#include "Command.h"
#include "ScreenHost.h"
#include "ServiceConnection.h"
#include "core/OcrResultRequest.h"
#include "core/OrvIdConfigure.h"
#include "docscreen/OrvIdDocAnalysisScreen.h"
#include "orvid/OrvIdBuilder.h"
#include "platform/HttpClient.h"
#include "platform/MainQueue.h"
#include "selfie/OrvIdScreens.h"

namespace orvid::cli {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: orvid scan --type CODE [--lang fra|ara|eng] [--sandbox | --url URL --token T] [--out DIR]\n"
    "                  (--camera N | FILE...)";

constexpr const char* kHelp = R"(Shows the document screen and reads a document with it, as a host application would.

  --type CODE      document type code, e.g. 0102mar (Moroccan identity card), 03mar (passport)
  --lang L         language of the prompts: fra (default), ara or eng
  --sandbox        configure against a sandbox service started for this run
  --url URL        the parameters service's address (http or https), with --token T
  --out DIR        where the side images and face photos are written (default: a new folder
                   scan-N under the current directory)
  --camera N       film with camera N (an index or a /dev/video path)
  FILE...          one clip of the whole document, read side after side, or one picture or clip
                   per side, shown in turn as each side is read (a picture for up to 20 seconds)

Prints {"documentType", "fields", "sideImages", "facePhotos", "uploaded"} on standard output.
Exit status: 0 the document was delivered, 1 the input ended first (the line says which side was
not read and why) or the camera or service failed, 2 usage error.)";

struct ScanOptions {
    std::string type;
    std::string lang = "fra";
    ServiceOptions service;
    std::string out;
    std::optional<std::string> camera;
    std::vector<std::string> files;
};

int usageError(const std::string& problem) {
    std::cerr << "orvid scan: " << problem << "\n" << kUsage << "\n";
    return 2;
}

// Nothing and the exit status when the arguments are wrong or help was asked for.
std::variant<ScanOptions, int> parseOptions(const std::vector<std::string>& args) {
    ScanOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string error;
        switch (takeServiceOption(args, i, options.service, error)) {
            case OptionMatch::taken: continue;
            case OptionMatch::wrong: return usageError(error);
            case OptionMatch::notMine: break;
        }
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage << "\n\n" << kHelp << "\n";
            return 0;
        } else if (arg == "--type" || arg == "--lang" || arg == "--out" || arg == "--camera") {
            std::string text;
            if (!value(text)) return usageError(arg + " needs a value");
            if (arg == "--type") options.type = text;
            else if (arg == "--lang") options.lang = text;
            else if (arg == "--out") options.out = text;
            else options.camera = text;
        } else if (!arg.empty() && arg[0] == '-') {
            return usageError("unknown option '" + arg + "'");
        } else {
            options.files.push_back(arg);
        }
    }
    if (options.type.empty()) return usageError("--type is required");
    if (options.lang != "fra" && options.lang != "ara" && options.lang != "eng")
        return usageError("--lang takes fra, ara or eng");
    if (options.camera && !options.files.empty()) return usageError("--camera and files exclude each other");
    if (!options.camera && options.files.empty()) return usageError("give --camera N or at least one file");
    if (const auto problem = serviceOptionsProblem(options.service)) return usageError(*problem);
    for (const auto& file : options.files) {
        std::error_code ignored;
        if (!fs::is_regular_file(file, ignored)) return usageError("cannot read '" + file + "': no such file");
    }
    return options;
}

// The capture source of one input: a camera, or one file held as a camera would film it.
CaptureSource sourceFor(const ScanOptions& options, std::size_t fileIndex) {
    if (options.camera) return CaptureSource::camera(*options.camera);
    CaptureSource source = CaptureSource::fromFiles({options.files.at(fileIndex)});
    source.framesPerStill = 20 * 30;  // a picture is filmed for 20 s at 30 frames per second
    return source;
}

// What the screen reports while it runs, gathered for the command.
struct ScanState {
    std::mutex mutex;
    std::shared_ptr<OrvIdDocAnalysisResult> result;
    std::optional<ScanProgress> progress;
    std::string captureError;
    bool inputEnded = false;
};

class ResultReceiver : public OrvDocumentsAnalyzerResultReadyDelegate {
public:
    explicit ResultReceiver(std::shared_ptr<ScanState> state) : state_(std::move(state)) {}
    void didDocumentAnalysisEnd(std::shared_ptr<OrvIdDocAnalysisResult> with) override {
        std::lock_guard lock(state_->mutex);
        if (!state_->result) state_->result = std::move(with);
    }

private:
    std::shared_ptr<ScanState> state_;
};

std::string progressLine(const ScanProgress& progress) {
    std::string line = "side " + progress.side + " (" + std::to_string(progress.sideNumber) + "): " +
                       std::to_string(progress.readingsKept) + " of " + std::to_string(progress.quota) +
                       " readings kept, " + std::to_string(progress.framesProcessed) + " frames read";
    if (progress.photoNeeded) line += progress.photoSeen ? ", photo seen" : ", photo not seen yet";
    return line;
}

std::string whyNotRead(const std::optional<ScanProgress>& progress) {
    if (!progress) return "no frame was read";
    std::string why = "side " + progress->side + " was not read: " + std::to_string(progress->readingsKept) + " of " +
                      std::to_string(progress->quota) + " readings kept in " +
                      std::to_string(progress->framesProcessed) + " frames read";
    if (progress->photoNeeded && !progress->photoSeen) why += ", the holder's photo was not seen";
    return why;
}

fs::path outputFolder(const std::string& requested) {
    if (!requested.empty()) return requested;
    for (int n = 1;; ++n) {
        fs::path candidate = fs::current_path() / ("scan-" + std::to_string(n));
        std::error_code ignored;
        if (!fs::exists(candidate, ignored)) return candidate;
    }
}

// Writes the images into the folder and describes the result; nothing when a file cannot be written.
std::optional<json> resultJson(const OrvIdDocAnalysisResult& result, const fs::path& folder, bool uploaded,
                               std::string& error) {
    std::error_code code;
    fs::create_directories(folder, code);
    if (code) {
        error = "cannot create '" + folder.string() + "': " + code.message();
        return std::nullopt;
    }
    json sideImages = json::object();
    for (const auto& [side, images] : result.documentImages()) {
        json paths = json::array();
        for (std::size_t i = 0; i < images.size(); ++i) {
            const fs::path path = folder / (side + "-" + std::to_string(i + 1) + ".jpg");
            if (!images[i].writeFile(path.string())) {
                error = "cannot write '" + path.string() + "'";
                return std::nullopt;
            }
            paths.push_back(path.string());
        }
        sideImages[side] = paths;
    }
    json photos = json::array();
    const auto facePhotos = result.documentPhoto();
    for (std::size_t i = 0; i < facePhotos.size(); ++i) {
        const fs::path path = folder / ("face-" + std::to_string(i + 1) + ".jpg");
        if (facePhotos[i].img.empty() || !facePhotos[i].img.writeFile(path.string())) {
            error = "cannot write '" + path.string() + "'";
            return std::nullopt;
        }
        photos.push_back({{"path", path.string()}, {"rate", facePhotos[i].rate}});
    }
    return json{{"documentType", result.documentType()},
                {"fields", result.documentFields()},
                {"sideImages", sideImages},
                {"facePhotos", photos},
                {"uploaded", uploaded}};
}

// Whether the service accepted the upload of the extracted data (waits for it a while).
bool uploadAccepted() {
    http::waitForAll();
    const json answer = OcrResultRequest::shared().mrequest().getResponse();
    return answer.is_object() && answer.value("status_code", std::string()) == "000";
}

int runScan(const std::vector<std::string>& args) {
    const auto parsed = parseOptions(args);
    if (std::holds_alternative<int>(parsed)) return std::get<int>(parsed);
    const ScanOptions options = std::get<ScanOptions>(parsed);

    ScreenHost host;
    ServiceConnection connection;
    std::string error;
    if (!connection.open(options.service, error)) {
        std::cerr << "orvid scan: " << error << "\n";
        return 1;
    }

    OrvIdScreens::install();
    auto refusals = std::make_shared<RefusalRecorder>();
    OrvIdBuilder::shared().delegate = refusals;
    const auto screen = std::dynamic_pointer_cast<OrvIdDocAnalysisScreen>(OrvIdBuilder::shared().getDocAnalysisInstance(
        options.type, options.lang, OrvIdConfigure::shared().generateOrvIdGuide()));
    if (!screen) return usageError(refusals->describe(options.type, options.lang));

    auto state = std::make_shared<ScanState>();
    auto receiver = std::make_shared<ResultReceiver>(state);
    screen->setDelegate(receiver);
    screen->setCaptureSource(sourceFor(options, 0));
    const bool showProgress = isatty(STDERR_FILENO);
    std::atomic<std::size_t> nextFile{1};
    ScanObserver observer;
    observer.progress = [state, showProgress](const ScanProgress& progress) {
        {
            std::lock_guard lock(state->mutex);
            state->progress = progress;
        }
        if (showProgress) std::cerr << "\r\033[K" << progressLine(progress) << std::flush;
    };
    observer.inputEnded = [state] {
        std::lock_guard lock(state->mutex);
        state->inputEnded = true;
    };
    observer.captureFailed = [state](const std::string& message) {
        std::lock_guard lock(state->mutex);
        state->captureError = message;
    };
    // One file per side: the next side is filmed from the next file, as a person turns the card.
    observer.sideStarted = [&options, &nextFile, weak = std::weak_ptr(screen)](std::int64_t) {
        const std::size_t index = nextFile++;
        if (options.camera || index >= options.files.size()) return;
        dispatch::MainQueue::shared().async([weak, source = sourceFor(options, index)] {
            if (auto screen = weak.lock()) screen->switchCaptureSource(source);
        });
    };
    screen->setObserver(observer);
    screen->presentScreen();

    host.runUntil([&]() -> std::optional<int> {
        std::lock_guard lock(state->mutex);
        if (state->result) return 0;
        if (!state->captureError.empty()) return 1;
        // The input has run out: once the frame in hand is read, nothing more will come.
        if (state->inputEnded && screen->isOut()) return 1;
        return std::nullopt;
    });
    screen->setObserver({});
    screen->dismissScreen();
    if (showProgress) std::cerr << "\n";

    std::lock_guard lock(state->mutex);
    if (!state->captureError.empty()) {
        std::cerr << "orvid scan: " << state->captureError << "\n";
        return 1;
    }
    if (!state->result) {
        std::cerr << "orvid scan: the input ended first: " << whyNotRead(state->progress) << "\n";
        return 1;
    }
    const auto described = resultJson(*state->result, outputFolder(options.out), uploadAccepted(), error);
    if (!described) {
        std::cerr << "orvid scan: " << error << "\n";
        return 1;
    }
    std::cout << described->dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    return 0;
}

const CommandRegistration registration(
    "scan", {"scan --type CODE [--lang L] [--sandbox | --url URL --token T] [--out DIR] (--camera N | FILE...)"
             "  read a document with the document screen",
             runScan});

}  // namespace

}  // namespace orvid::cli
