/*
 * Runs the selfie screen until it has an answer, and also reads face photos from a folder and
 * builds a sandbox control for chosen moves. captureSelfie gets the screen from the shared builder
 * and connects a SelfieReceiver and an observer to it; both write into one SelfieState under its
 * mutex. The host then runs until that state holds a result, a failure, a capture error or an
 * ended input, and the state is copied into a SelfieOutcome that selfieJson renders. The receiver
 * writes the selfie to the output folder before it lets the matching request go. movesControl
 * checks its codes against the same table that moveName reads.
 */
#include "SelfieCapture.h"
#include "DisplayName.h"

#include <algorithm>
#include <iostream>
#include <mutex>
#include <sstream>

#include "DocumentScan.h"
#include "HeldConsole.h"
#include "ProgressLine.h"
#include "core/OrvIdConfigure.h"
#include "orvid/OrvIdBuilder.h"
#include "orvid/OrvIdDocAnalysisResult.h"
#include "platform/face/orvFaceDetector.h"
#include "platform/image/ImageCv.h"
#include "selfie/OrvIdFaceRecScreen.h"
#include "selfie/OrvIdScreens.h"

namespace orvid::cli {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Move codes with their spoken names; movesControl also treats this table as the set of valid
// codes. The static map is built once, on first use.
const std::map<std::string, std::string>& moveNames() {
    static const std::map<std::string, std::string> names = {{"01", "blink"},
                                                             {"02", "turn either way and back"},
                                                             {"03", "smile"},
                                                             {"04", "turn left and back"},
                                                             {"05", "turn right and back"}};
    return names;
}

std::string moveName(const std::string& code) {
    const auto found = moveNames().find(code);
    // Example: "03" gives "03 (smile)", and "07" gives "07 (unknown)".
    return code + " (" + (found == moveNames().end() ? "unknown" : found->second) + ")";
}

CaptureSource sourceFor(const SelfieRequest& request) {
    if (request.camera) return CaptureSource::camera(*request.camera);
    CaptureSource source = CaptureSource::fromFiles(request.files);
    source.framesPerStill = 3 * 30;  // each picture is filmed for 3 s at 30 frames per second
    // Without --realtime the speed is 0; per the request's description, a file's frames are then
    // each judged when the screen is ready, so a file gives the same answer on any machine.
    if (!request.realtime) source.speed = 0;
    return source;
}

// State shared by the receiver, the observer's callbacks and the host's wait loop; every field
// except `line` is read and written under `mutex`.
struct SelfieState {
    std::mutex mutex;
    std::shared_ptr<OrvIdFaceRecResult> result;
    bool failed = false;
    std::string failReason;
    std::optional<SelfieMoveEnd> lastMoveEnd;
    std::optional<SelfieProgress> progress;
    std::string captureError;
    bool inputEnded = false;
    bool matchingStarted = false;
    std::optional<std::string> selfieFile;
    std::string notWritten;  // why the selfie could not be written: nothing was sent
    ProgressLine line;
};

class SelfieReceiver : public OrvFaceRecognitionResultReadyDelegate {
public:
    SelfieReceiver(std::shared_ptr<SelfieState> state, OutputFolder& folder)
        : state_(std::move(state)), folder_(folder) {}
    // The selfie is written before it leaves: a selfie that cannot be kept is not sent.
    bool shouldSendFaceMatching(const std::shared_ptr<OrvIdFaceRecResult>& with) override {
        const Image selfie = with->selfieImage();
        // An empty selfie lets the matching go ahead with nothing written, so selfieFile stays
        // unset.
        if (selfie.empty()) return true;
        std::string error;
        auto path = folder_.stageJpeg("selfie.jpg", selfie, error);
        // The file is staged, then committed; a failed commit drops the path, so notWritten gets
        // the commit's error and false stops the request.
        if (path && !folder_.commit(error)) path.reset();
        // The lock is taken only after the file work, so callbacks are not held up while the JPEG
        // is written.
        std::lock_guard lock(state_->mutex);
        if (path) state_->selfieFile = path->string();
        else state_->notWritten = error;
        return path.has_value();
    }
    void didFaceRecEnd(std::shared_ptr<OrvIdFaceRecResult> with) override {
        std::lock_guard lock(state_->mutex);
        // Only the first result is kept; any later one is dropped.
        if (!state_->result) state_->result = std::move(with);
    }
    void didFaceFailed() override {
        std::lock_guard lock(state_->mutex);
        state_->failed = true;
    }

private:
    std::shared_ptr<SelfieState> state_;
    OutputFolder& folder_;
};

// Example: move "01", presentation 2, 40 frames, 1 try, 2 moves and a badly placed face give "move
// 01 (blink), presentation 2: 40 frames left, 1 tries left, 2 moves to pass, face not in the
// oval".
std::string progressLine(const SelfieProgress& progress) {
    return "move " + moveName(progress.move) + ", presentation " + std::to_string(progress.presentation) +
           ": " + std::to_string(progress.framesLeft) + " frames left, " +
           std::to_string(progress.triesLeft) + " tries left, " + std::to_string(progress.movesToPass) +
           " moves to pass" + (progress.faceWellPlaced ? "" : ", face not in the oval");
}

SelfieObserver observerFor(const std::shared_ptr<SelfieState>& state) {
    SelfieObserver observer;
    observer.progress = [state](const SelfieProgress& progress) {
        {
            std::lock_guard lock(state->mutex);
            state->progress = progress;
        }
        // The progress line is updated after the lock is released; ProgressLine is not guarded by
        // the mutex.
        state->line.update([&] { return progressLine(progress); });
    };
    observer.moveEnded = [state](const SelfieMoveEnd& end) {
        std::lock_guard lock(state->mutex);
        state->lastMoveEnd = end;
    };
    observer.challengeFailed = [state](const std::string& reason) {
        std::lock_guard lock(state->mutex);
        state->failReason = reason;
    };
    observer.matchingStarted = [state] {
        std::lock_guard lock(state->mutex);
        state->matchingStarted = true;
    };
    observer.inputEnded = [state] {
        std::lock_guard lock(state->mutex);
        state->inputEnded = true;
    };
    observer.captureFailed = [state](const std::string& message) {
        std::lock_guard lock(state->mutex);
        state->captureError = message;
    };
    return observer;
}

// Why the challenge failed, in one line.
std::string whyFailed(const SelfieState& state) {
    std::string why = "the liveness challenge failed";
    // Example: move "04" not passed and reason "timeout" give "the liveness challenge failed: move
    // 04 (turn left and back) was not done within its frames (timeout)".
    if (state.lastMoveEnd && !state.lastMoveEnd->passed)
        why += ": move " + moveName(state.lastMoveEnd->move) + " was not done within its frames";
    if (!state.failReason.empty()) why += " (" + state.failReason + ")";
    return why;
}

std::string whyInputEnded(const SelfieState& state) {
    // With no progress report at all, no frame reached the challenge.
    if (!state.progress) return "the input ended before a frame was judged";
    return "the input ended first: move " + moveName(state.progress->move) + " was on screen with " +
           std::to_string(state.progress->framesLeft) + " frames left" +
           (state.progress->faceWellPlaced ? "" : ", and no face was well inside the oval");
}

}  // namespace

SelfieOutcome captureSelfie(ScreenHost& host, const SelfieRequest& request, OutputFolder& folder) {
    OrvIdScreens::install();
    auto refusals = std::make_shared<RefusalRecorder>();
    // The recorder is the builder's delegate, so a refused request can later be explained in the
    // chosen language.
    OrvIdBuilder::shared().delegate = refusals;
    const auto screen =
        std::dynamic_pointer_cast<OrvIdFaceRecScreen>(OrvIdBuilder::shared().getFaceRecInstance(
            request.photos, request.lang, OrvIdConfigure::shared().generateOrvIdGuide()));
    // A null screen, whether the builder refused or returned another kind of screen, is reported
    // as a refusal, which the command treats as a usage error.
    if (!screen) {
        SelfieOutcome refused;
        refused.failure = refusals->describeSelfie(request.lang);
        refused.refused = true;
        return refused;
    }
    // Loaded before the first frame: a clip played in real time loses none of its first seconds
    // to them, on any machine.
    if (std::string problem; !orvFaceDetector::modelsReady(&problem)) {
        SelfieOutcome failed;
        failed.failure = "the face models could not be loaded: " + problem;
        return failed;
    }
    auto state = std::make_shared<SelfieState>();
    auto receiver = std::make_shared<SelfieReceiver>(state, folder);
    // Delegate, source and observer are all set before presentScreen, so no early frame or event
    // is missed.
    screen->setDelegate(receiver);
    screen->setCaptureSource(sourceFor(request));
    screen->setObserver(observerFor(state));
    {
        // A capture that cannot start is said on the console by the screen, then told by the
        // command in its own line: the screen's line is left out.
        HeldConsole console;
        screen->presentScreen();
        console.passOn(screen->captureError());
    }
    host.runUntil([&]() -> std::optional<int> {
        std::lock_guard lock(state->mutex);
        // Returning a value ends the host's loop; the value itself is not used here.
        if (state->result || state->failed || !state->captureError.empty()) return 0;
        // Once the matching request is out, the answer is waited for even if the input ended.
        if (state->inputEnded && !state->matchingStarted && screen->isOut()) return 0;
        return std::nullopt;
    });
    screen->setObserver({});
    screen->dismissScreen();
    // The progress line is cleared before any outcome text reaches the console.
    state->line.clear();

    // The lock is held to the end, so no late callback changes the state while it is copied.
    std::lock_guard lock(state->mutex);
    SelfieOutcome outcome;
    outcome.result = state->result;
    if (const auto data = screen->faceRecData()) outcome.moves = data->antispoofingCheck();
    outcome.selfieFile = state->selfieFile;
    // A write failure is reported even alongside a result, because the receiver refused to send in
    // that case.
    if (!state->notWritten.empty()) {
        outcome.notWritten = true;
        outcome.failure = state->notWritten;
    }
    if (state->result) return outcome;
    // Precedence when several are set: a failed challenge, then a capture error, then the ended
    // input.
    if (state->failed) {
        outcome.livenessFailed = true;
        outcome.failure = whyFailed(*state);
    } else if (!state->captureError.empty()) {
        outcome.failure = state->captureError;
    } else {
        outcome.failure = whyInputEnded(*state);
    }
    return outcome;
}

json selfieJson(const SelfieOutcome& outcome) {
    // Liveness reads "failed" whenever there is no result, including when only the input ran out.
    json described{{"liveness", outcome.livenessFailed || !outcome.result ? "failed" : "passed"},
                   {"moves", outcome.moves},
                   {"matching", nullptr},
                   {"selfie", nullptr}};
    if (!outcome.result) return described;
    // The matching answer text is parsed, so it appears as nested JSON rather than as a string.
    if (const auto answer = outcome.result->matchingResult()) described["matching"] = json::parse(*answer);
    if (outcome.selfieFile) described["selfie"] = *outcome.selfieFile;
    return described;
}

namespace {

// N of a face photo's name, "face-N.jpg" as scan writes them; nothing for any other name (the side
// images beside them, 01-1.jpg, are no face photos).
std::optional<unsigned long> facePhotoNumber(const std::string& name) {
    const std::string prefix = "face-", suffix = ".jpg";
    // The size check rejects "face-.jpg", which has no digits; "01-1.jpg" fails the prefix check.
    if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::nullopt;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Nine digits at most keep the value below 4294967295, so stoul cannot overflow even a 32-bit
    // unsigned long.
    if (digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoul(digits);
}

// Which face photos were left out, in a line's words: "face-6.jpg" or "3 face photos, face-6.jpg to
// face-8.jpg".
std::string leftOutNames(const std::vector<std::pair<unsigned long, fs::path>>& leftOut) {
    // Called only when photos were dropped, so the list is never empty.
    const std::string first = displayName(leftOut.front().second.filename().string());
    if (leftOut.size() == 1) return first;
    return std::to_string(leftOut.size()) + " face photos, " + first + " to " +
           displayName(leftOut.back().second.filename().string());
}

}  // namespace

std::optional<FolderPhotos> facePhotosIn(const std::string& folder, std::string& error) {
    std::error_code code;
    std::vector<std::pair<unsigned long, fs::path>> files;  // by their number: face-2 before face-10
    // With an error code, a failed open leaves the loop empty and the error is checked afterwards
    // instead of being thrown.
    for (const auto& entry : fs::directory_iterator(folder, code)) {
        const auto number = facePhotoNumber(entry.path().filename().string());
        // The name is checked first, so is_regular_file is queried only for face-N.jpg names.
        if (number && entry.is_regular_file()) files.emplace_back(*number, entry.path());
    }
    if (code) {
        error = "cannot read the folder " + displayName(folder) + ": " + code.message();
        return std::nullopt;
    }
    if (files.empty()) {
        error = "the folder " + displayName(folder) +
                " holds no face photo: --photos takes the face-N.jpg files that orvid scan writes";
        return std::nullopt;
    }
    // Pairs sort by number, then by path, so "face-2.jpg" comes before "face-10.jpg", and
    // "face-02.jpg" and "face-2.jpg" (both 2) keep a fixed order.
    std::sort(files.begin(), files.end());
    FolderPhotos found;
    // A scanned document gives no more photos than this: more would only hold memory.
    constexpr std::size_t kMostPhotos = OrvIdDocAnalysisResult::kMostFacePhotos;
    if (files.size() > kMostPhotos) {
        // The dropped tail is copied before resize removes it, so its first and last names can be
        // reported.
        const std::vector leftOut(files.begin() + kMostPhotos, files.end());
        found.leftOut = leftOutNames(leftOut) + " left out: at most " + std::to_string(kMostPhotos) +
                        " face photos are matched, as many as a scanned document gives";
        files.resize(kMostPhotos);
    }
    std::vector<orvIdFacePhoto> photos;
    for (const auto& [number, file] : files) {
        // Scaled as frames are: a face needs no more, and a 7000 x 7000 photo would hold 150 MB.
        const DecodedPicture picture = readPictureFile(file.string());
        if (picture.pixels.empty()) {
            error = "cannot read " + displayName(file.string()) + " as a picture";
            return std::nullopt;
        }
        photos.emplace_back(fromMat(picture.pixels), 0);
    }
    // All photos go under the single key "document", as facePhotosOf does for a delivered
    // document.
    found.photos = FacePhotoMap{{"document", photos}};
    return found;
}

FacePhotoMap facePhotosOf(const std::vector<orvIdFacePhoto>& photos) { return {{"document", photos}}; }

std::optional<json> movesControl(const std::string& moves, std::string& error) {
    std::vector<std::string> codes;
    std::stringstream list(moves);
    // getline yields no token for an empty string or after a trailing comma, so "01," is accepted;
    // "01,,04" yields an empty code and is rejected.
    for (std::string code; std::getline(list, code, ',');) {
        if (!moveNames().count(code)) {
            error = "--moves takes move codes 01 to 05 separated by commas, not '" + code + "'";
            return std::nullopt;
        }
        // Duplicates are dropped and first-seen order is kept: "04,01,04" gives ["04", "01"] and a
        // count of 2.
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
    if (codes.empty()) {
        error = "--moves needs at least one move code";
        return std::nullopt;
    }
    const std::string count = std::to_string(codes.size());
    // Both check counts equal the number of codes given.
    const json service = {
        {"active_checks", codes},
        {"serviceConfigs", {{"security", {{"NumberOfChecks", count}, {"numberOfToleratedCheks", count}}}}}};
    // The service block sits at
    // get_parameters.patch.response_data.products_params."02".services_params."01".
    return json{
        {"get_parameters",
         {{"patch",
           {{"response_data", {{"products_params", {{"02", {{"services_params", {{"01", service}}}}}}}}}}}}}};
}

}  // namespace orvid::cli
