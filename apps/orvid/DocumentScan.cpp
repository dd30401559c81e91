#include "DocumentScan.h"
#include "DisplayName.h"

#include <mutex>

#include "HeldConsole.h"
#include "ProgressLine.h"
#include "core/OcrResultRequest.h"
#include "core/OrvIdConfigure.h"
#include "docscreen/OrvIdDocAnalysisScreen.h"
#include "orvid/OrvIdBuilder.h"
#include "platform/base/Console.h"
#include "platform/face/orvFaceDetector.h"
#include "platform/net/HttpClient.h"
#include "platform/queue/MainQueue.h"
#include "platform/text/TextRecognizer.h"
#include "selfie/OrvIdScreens.h"

namespace orvid::cli {

namespace {

using nlohmann::json;

// The capture source of one input: a camera, or one file, read at the screen's pace or held as a
// camera would film it.
CaptureSource sourceFor(const DocumentScanRequest& request, std::size_t fileIndex) {
    if (request.camera) return CaptureSource::camera(*request.camera);
    CaptureSource source = CaptureSource::fromFiles({request.files.at(fileIndex)});
    if (request.realtime) {
        source.framesPerStill = 20 * 30;  // a picture is filmed for 20 s at 30 frames per second
    } else {
        source.speed = 0;
        source.framesPerStill = 60;  // about as many readings as 20 s of filming give
    }
    return source;
}

// The models load once per process, in a second or so: loaded before the first frame, they cost
// no frame of a clip played in real time. The recognizer let go here is kept for the first side's
// reader. A face detector without its models leaves the holder's photo unseen, as it would anyway.
void loadModels() {
    orvFaceDetector::modelsReady();
    if (const auto& make = textRecognizerFactory()) make();
}

// What the screen reports while it runs, gathered for the command.
struct ScanState {
    std::mutex mutex;
    std::shared_ptr<OrvIdDocAnalysisResult> result;
    json files;
    std::string notWritten;  // why the images could not be written: nothing was uploaded
    std::optional<ScanProgress> progress;
    std::string captureError;
    bool inputEnded = false;
    ProgressLine line;
};

// The side images as "SIDE-N.jpg" and the face photos as "face-N.jpg", described as
// {"sideImages", "facePhotos"}; nothing, with the error, when one cannot be written, and then the
// folder is as it was: none of them is put in place.
std::optional<json> writeDocumentFiles(const OrvIdDocAnalysisResult& result, OutputFolder& folder,
                                       std::string& error) {
    const auto failed = [&] {
        folder.discard();
        return std::nullopt;
    };
    json sideImages = json::object();
    for (const auto& [side, images] : result.documentImages()) {
        json paths = json::array();
        for (std::size_t i = 0; i < images.size(); ++i) {
            const auto path = folder.stageJpeg(side + "-" + std::to_string(i + 1) + ".jpg", images[i], error);
            if (!path) return failed();
            paths.push_back(path->string());
        }
        sideImages[side] = paths;
    }
    json photos = json::array();
    const auto facePhotos = result.documentPhoto();
    for (std::size_t i = 0; i < facePhotos.size(); ++i) {
        const auto path =
            folder.stageJpeg("face-" + std::to_string(i + 1) + ".jpg", facePhotos[i].img, error);
        if (!path) return failed();
        photos.push_back({{"path", path->string()}, {"rate", facePhotos[i].rate}});
    }
    if (!folder.commit(error)) return std::nullopt;
    return json{{"sideImages", sideImages}, {"facePhotos", photos}};
}

class ResultReceiver : public OrvDocumentsAnalyzerResultReadyDelegate {
public:
    ResultReceiver(std::shared_ptr<ScanState> state, OutputFolder& folder)
        : state_(std::move(state)), folder_(folder) {}
    // The images are written before the extracted data leaves: a result that cannot be kept is
    // not uploaded.
    bool shouldUploadDocumentAnalysis(const std::shared_ptr<OrvIdDocAnalysisResult>& with) override {
        std::string error;
        const auto files = writeDocumentFiles(*with, folder_, error);
        std::lock_guard lock(state_->mutex);
        if (files) state_->files = *files;
        else state_->notWritten = error;
        return files.has_value();
    }
    void didDocumentAnalysisEnd(std::shared_ptr<OrvIdDocAnalysisResult> with) override {
        std::lock_guard lock(state_->mutex);
        if (!state_->result) state_->result = std::move(with);
    }

private:
    std::shared_ptr<ScanState> state_;
    OutputFolder& folder_;
};

std::string progressLine(const ScanProgress& progress) {
    std::string line = "side " + progress.side + " (" + std::to_string(progress.sideNumber) +
                       "): " + std::to_string(progress.readingsKept) + " of " +
                       std::to_string(progress.quota) + " readings kept, " +
                       std::to_string(progress.framesProcessed) + " frames read";
    if (progress.photoNeeded) line += progress.photoSeen ? ", photo seen" : ", photo not seen yet";
    return line;
}

std::string frames(int count) { return std::to_string(count) + (count == 1 ? " frame" : " frames"); }

std::string whyNotRead(const std::optional<ScanProgress>& progress) {
    if (!progress) return "no frame was read";
    std::string why = "side " + progress->side + " was not read: " + std::to_string(progress->readingsKept) +
                      " of " + std::to_string(progress->quota) + " readings kept in " +
                      std::to_string(progress->framesProcessed) + " frames read";
    if (progress->photoNeeded && !progress->photoSeen) why += ", the holder's photo was not seen";
    if (!progress->refusal.empty()) why += "; " + progress->refusal;
    if (const int count = progress->framesWithTwoDocuments; count > 0)
        why += "; two documents were seen in " + frames(count);
    if (const int count = progress->framesOutOfTime; count > 0)
        why += "; " + frames(count) + " ran out of time";
    return why;
}

// Starts the screen's capture. A capture that cannot start is said on the console by the screen,
// then told by the command in its own line: the screen's line is left out.
void startCapture(OrvIdDocAnalysisScreen& screen, const std::function<void()>& start) {
    HeldConsole console;
    start();
    console.passOn(screen.captureError());
}

ScanObserver observerFor(const std::shared_ptr<ScanState>& state, const DocumentScanRequest& request,
                         const std::shared_ptr<OrvIdDocAnalysisScreen>& screen) {
    ScanObserver observer;
    observer.progress = [state](const ScanProgress& progress) {
        {
            std::lock_guard lock(state->mutex);
            state->progress = progress;
        }
        state->line.update([&] { return progressLine(progress); });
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
    observer.sideStarted = [request, weak = std::weak_ptr(screen)](std::int64_t side) {
        const auto index = static_cast<std::size_t>(side - 1);
        if (request.camera || side < 2 || index >= request.files.size()) return;
        dispatch::MainQueue::shared().async([weak, source = sourceFor(request, index)] {
            if (auto screen = weak.lock())
                startCapture(*screen, [&] { screen->switchCaptureSource(source); });
        });
    };
    return observer;
}

}  // namespace

DocumentScanOutcome scanDocument(ScreenHost& host, const DocumentScanRequest& request, OutputFolder& folder) {
    OrvIdScreens::install();
    auto refusals = std::make_shared<RefusalRecorder>();
    OrvIdBuilder::shared().delegate = refusals;
    const auto screen =
        std::dynamic_pointer_cast<OrvIdDocAnalysisScreen>(OrvIdBuilder::shared().getDocAnalysisInstance(
            request.type, request.lang, OrvIdConfigure::shared().generateOrvIdGuide()));
    if (!screen) return {nullptr, {}, refusals->describeDocument(request.type, request.lang), true};

    auto state = std::make_shared<ScanState>();
    auto receiver = std::make_shared<ResultReceiver>(state, folder);
    screen->setDelegate(receiver);
    screen->setCaptureSource(sourceFor(request, 0));
    screen->setObserver(observerFor(state, request, screen));
    loadModels();
    startCapture(*screen, [&] { screen->presentScreen(); });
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
    state->line.clear();

    std::lock_guard lock(state->mutex);
    if (!state->notWritten.empty()) return {nullptr, {}, state->notWritten};
    if (state->result) return {state->result, state->files, {}};
    if (!state->captureError.empty()) return {nullptr, {}, state->captureError};
    return {nullptr, {}, "the input ended first: " + whyNotRead(state->progress)};
}

json documentJson(const DocumentScanOutcome& outcome, bool uploaded) {
    return json{{"documentType", outcome.result->documentType()},
                {"fields", outcome.result->documentFields()},
                {"sideImages", outcome.files.value("sideImages", json::object())},
                {"facePhotos", outcome.files.value("facePhotos", json::array())},
                {"uploaded", uploaded}};
}

namespace {

// Nothing for a service answer of status "000"; otherwise its status, or that none came.
std::optional<std::string> answerProblem(const json& answer) {
    if (!answer.is_object() || answer.empty()) return std::string("no answer came");
    const auto text = [&](const char* key) {
        const auto found = answer.find(key);
        return found != answer.end() && found->is_string() ? found->get<std::string>() : std::string("none");
    };
    if (text("status_code") == "000") return std::nullopt;
    return terminalSafe("status_code \"" + text("status_code") + "\", status_label \"" +
                        text("status_label") + "\"");  // the service's own text
}

}  // namespace

std::optional<std::string> uploadProblem() {
    http::waitForAll();
    const orvMultipartRequest& request = OcrResultRequest::shared().mrequest();
    if (!request.hasResponse()) return std::string("the extracted data was not uploaded: no upload was sent");
    if (const auto problem = answerProblem(request.getResponse()))
        return "the extracted data was not uploaded: " + *problem;
    return std::nullopt;
}

std::optional<std::string> matchingProblem(const std::string& answer) {
    if (const auto problem = answerProblem(json::parse(answer, nullptr, false)))
        return "the face matching failed: " + *problem;
    return std::nullopt;
}

}  // namespace orvid::cli
