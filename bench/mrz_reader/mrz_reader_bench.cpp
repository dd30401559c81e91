// The zone reader on filmed passport frames, with the project's zone model and with the general
// model held to the zone's characters:
//   readFrame      milliseconds per frame of the zone reader alone (recognition of the lower half,
//                  candidate lines, parsing), at 1280x720 and 1920x1080; counter zone_read is the
//                  share of frames whose zone was accepted;
//   settlePassport processing time from the first frame of a clip to the settled passport side,
//                  through the whole read road (three agreeing readings by default); counter
//                  frames is how many frames that took, settled whether it settled at all,
//                  model_load_ms what loading the models (and a first look) took when the side's
//                  reader was installed, which is not counted in the time.
// Recognition runs on one thread (OpenMP off), so the times are those of one core. The aim for a
// passport side is at most 0.5 s of processing.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <opencv2/imgcodecs.hpp>

#include "Clip.h"
#include "ZoneModelChoice.h"
#include "catalog/ReaderCatalog.h"
#include "mrz/SOrvMRZReader.h"
#include "platform/image/ImageCv.h"
#include "platform/queue/MainQueue.h"
#include "platform/text/TesseractRecognizer.h"
#include "recognition/DocumentReadSession.h"
#include "recognition/OcrContext.h"

namespace {

using namespace orvid;
namespace fs = std::filesystem;

const fs::path kPassportPage = fs::path(ORVID_SOURCE_DIR) / "tests/blackbox/mrz/set/td3-esp/clean.jpg";
constexpr int kClipFrames = 12;

// The passport page filmed as the sample set's clips are (hand-held, blurred, noisy, unevenly lit).
const std::vector<Image>& clip(int width, int height) {
    static std::map<std::pair<int, int>, std::vector<Image>> clips;
    auto& frames = clips[{width, height}];
    if (!frames.empty()) return frames;
    const cv::Mat page = cv::imread(kPassportPage.string(), cv::IMREAD_COLOR);
    if (page.empty()) return frames;
    docgen::ClipOptions options;
    options.frameSize = {width, height};
    options.frames = kClipFrames;
    options.seed = 7;
    options.fill = 0.7;
    docgen::filmDocument(page, options, [&](int, const cv::Mat& frame, const docgen::Quad&) {
        frames.push_back(fromMat(frame));
        return true;
    });
    return frames;
}

// "own" is the installed zone model, or the one ORVID_MRZ_BLACKBOX_MODEL names (a model file or
// folder, as for the sample set's driver).
std::optional<RecognizerConfig::Settings> settingsFor(benchmark::State& state, const std::string& model) {
    auto settings = mrzbb::settingsForZoneModel(
        model == "own" ? mrzbb::zoneModelFromEnvironment("ORVID_MRZ_BLACKBOX_MODEL") : model);
    if (!settings) {
        state.SkipWithError("unknown zone model");
        return std::nullopt;
    }
    state.SetLabel(mrzbb::describeZoneModel(*settings));
    return settings;
}

// One frame through the reader as the ocrization manager drives it.
int readOnce(SOrvMRZReader& reader, const Image& frame) {
    reader.flush();
    bool done = false;
    int count = 0;
    reader.recognizeImage(frame, [&](int found) {
        count = found;
        done = true;
    });
    dispatch::MainQueue::shared().runUntil([&] { return done; }, std::chrono::minutes(5));
    return count >= 1 ? reader.inferfieldsInfo() : 0;
}

void readFrame(benchmark::State& state, int width, int height, const std::string& model) {
    const auto settings = settingsFor(state, model);
    const auto& frames = clip(width, height);
    if (!settings || frames.empty()) {
        if (settings) state.SkipWithError("the passport page of the sample set is missing");
        return;
    }
    setTextRecognizerFactory([settings] { return makeTesseractRecognizerWith(*settings); });
    SOrvMRZReader reader(false, "P");
    readOnce(reader, frames.front());  // loads the models outside the timing
    std::size_t index = 0;
    int read = 0, total = 0;
    for (auto _ : state) {
        read += readOnce(reader, frames[index++ % frames.size()]) == 2;
        ++total;
    }
    state.counters["zone_read"] = total ? static_cast<double>(read) / total : 0.0;
    setTextRecognizerFactory({});
}

void settlePassport(benchmark::State& state, int width, int height, const std::string& model) {
    const auto settings = settingsFor(state, model);
    const auto& frames = clip(width, height);
    if (!settings || frames.empty()) {
        if (settings) state.SkipWithError("the passport page of the sample set is missing");
        return;
    }
    setTextRecognizerFactory([settings] { return makeTesseractRecognizerWith(*settings); });
    // The screen installs the side's reader when the side begins: its recognizer loads its models
    // while the user brings the document in, before the first frame is timed here.
    double loadSeconds = 0;
    DocumentReadSession::Options options;
    options.documentType = "03esp";
    options.activeChecks = std::vector<std::string>{};
    options.readerFactory = [&](const ReaderChoice& choice) {
        auto reader = ReaderCatalog::makeReader(choice);
        const auto start = std::chrono::steady_clock::now();
        reader->ocrEngine->recognizeNow(frames.front().crop({0, 0.5 * height, double(width), 0.5 * height}));
        loadSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return reader;
    };
    int offered = 0, settled = 0, runs = 0;
    for (auto _ : state) {
        DocumentReadSession session(options);
        double seconds = 0;
        int used = 0;
        for (const auto& frame : frames) {
            const auto start = std::chrono::steady_clock::now();
            session.offerFrame(frame);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ++used;
            if (session.finished() || session.stalled()) break;
        }
        state.SetIterationTime(seconds);
        offered += used;
        settled += session.finished();
        ++runs;
    }
    state.counters["frames"] = runs ? static_cast<double>(offered) / runs : 0.0;
    state.counters["settled"] = runs ? static_cast<double>(settled) / runs : 0.0;
    state.counters["model_load_ms"] = runs ? 1000.0 * loadSeconds / runs : 0.0;
    setTextRecognizerFactory({});
}

const bool documentsAside = [] {
    // The read road may open the parameter store: keep it out of the user's files.
    const fs::path documents = fs::temp_directory_path() / ("orvid-mrz-bench-" + std::to_string(::getpid()));
    fs::create_directories(documents);
    ::setenv("ORVID_DOCUMENTS_DIR", documents.c_str(), 1);
    return true;
}();

}  // namespace

BENCHMARK_CAPTURE(readFrame, own_1280x720, 1280, 720, "own")->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK_CAPTURE(readFrame, own_1920x1080, 1920, 1080, "own")->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK_CAPTURE(readFrame, general_1280x720, 1280, 720, "general")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(readFrame, general_1920x1080, 1920, 1080, "general")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(settlePassport, own_1280x720, 1280, 720, "own")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);
BENCHMARK_CAPTURE(settlePassport, own_1920x1080, 1920, 1080, "own")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);
BENCHMARK_CAPTURE(settlePassport, general_1280x720, 1280, 720, "general")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);
BENCHMARK_CAPTURE(settlePassport, general_1920x1080, 1920, 1080, "general")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

BENCHMARK_MAIN();
