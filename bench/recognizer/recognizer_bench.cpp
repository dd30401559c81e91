// The recognizer on a generated card frame: the whole frame as the card readers give it, its
// lower half as the zone reader crops it (read in full, and for zone lines only, as the zone
// readers ask: the cost of a frame whose zone is not in view), without the second look for short
// texts, without evening out the lighting, on a card half in shadow, and on a noisy, slightly
// blurred frame. Reports milliseconds per frame and the lines found.
//
// The whole frames are read with the default pool of recognizer instances (the cores available,
// at most 4, or ORVID_RECOGNIZER_THREADS) and with a pool of one, and by one stock Tesseract pass
// ("eng", the API's default page segmentation, the model loaded once, OpenMP off as in ours); at
// the end a table gives each frame's times and their ratios to the stock pass. The card is also
// read as a reader that gives its labels reads it (the Moroccan front's anchors: the first reading
// finds them all, so the search for short texts is left out), and as a card held close to a 4K
// camera, whose print is far taller than the recognizer needs and is read on a smaller copy, and
// with one label more than the frame holds, so that the search for short texts runs after all.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <tesseract/baseapi.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <opencv2/imgproc.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "CardRenderer.h"
#include "platform/image/ImageCv.h"
#include "platform/text/RecognizerConfig.h"
#include "platform/text/TesseractRecognizer.h"
#include "recognition/orvOcrEngine.h"

namespace {

using namespace orvid;

enum class Variant {
    WholeFrame,
    WithAnchors,
    AnchorMissing,
    LowerHalf,
    ZoneLinesOnly,
    WithoutSecondLook,
    AsLit,
    Shaded,
    ShadedAsLit,
    NoisyFrame
};

// The labels the Moroccan identity card's front reader looks for.
const std::vector<std::string> cardAnchors{"royaumedumaroc", "cartenationaledidentite", "nele",
                                           "valablejusqu"};
// The same with a label the frame does not hold (a blurred or cut label): the search for short texts runs.
const std::vector<std::string> cardAnchorsOneMissing{"royaumedumaroc", "cartenationaledidentite", "nele",
                                                     "valablejusqu", "filsde"};

Image frameFor(int width, int height, Variant variant) {
    Image frame = testing::renderCardFrame(width, height).image;
    if (variant == Variant::LowerHalf || variant == Variant::ZoneLinesOnly)
        return frame.crop({0, 0.5 * height, double(width), double(height)});
    if (variant == Variant::Shaded || variant == Variant::ShadedAsLit) return testing::inShadow(frame);
    if (variant == Variant::NoisyFrame) {
        cv::Mat mat = toMat(frame), noise(mat.size(), CV_16SC3);
        cv::RNG seeded(12);  // the same noise for every benchmark of the frame
        seeded.fill(noise, cv::RNG::NORMAL, 0, 12);
        cv::Mat noisy;
        mat.convertTo(noisy, CV_16SC3);
        noisy += noise;
        noisy.convertTo(mat, CV_8UC3);
        cv::GaussianBlur(mat, mat, cv::Size(3, 3), 0.8);
        return fromMat(mat);
    }
    return frame;
}

// threads: the pool's size (0: the default).
orvOcrEngine& engineFor(Variant variant, int threads = 0) {
    static std::map<std::tuple<bool, bool, bool, int, int>, std::unique_ptr<orvOcrEngine>> engines;
    RecognizerConfig::shared().setupRecognizer();
    auto settings = RecognizerConfig::shared().settings();
    settings.sparseText = variant != Variant::WithoutSecondLook;
    settings.flattenLighting = variant != Variant::AsLit && variant != Variant::ShadedAsLit;
    if (threads > 0) settings.threads = threads;
    const bool zoneLines = variant == Variant::ZoneLinesOnly;
    const int anchored = variant == Variant::WithAnchors ? 1 : variant == Variant::AnchorMissing ? 2 : 0;
    auto& engine = engines[{settings.sparseText, settings.flattenLighting, zoneLines, anchored, threads}];
    if (!engine) {
        auto recognizer = makeTesseractRecognizerWith(settings);
        if (zoneLines) recognizer->setFocus(RecognitionFocus::zoneLines);
        engine = std::make_unique<orvOcrEngine>(recognizer);
        if (anchored > 0) engine->setAnchors(anchored == 1 ? cardAnchors : cardAnchorsOneMissing);
    }
    return *engine;
}

void recognizeFrame(benchmark::State& state, int width, int height, Variant variant, int threads = 0) {
    const Image frame = frameFor(width, height, variant);
    orvOcrEngine& engine = engineFor(variant, threads);
    engine.recognizeNow(frame);  // loads the models outside the timing
    std::size_t lines = 0;
    for (auto _ : state) {
        lines = engine.recognizeNow(frame).size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}

void keepOpenMpOffThisThread() {
    using SetMaxActiveLevels = void (*)(int);
    if (auto set = reinterpret_cast<SetMaxActiveLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels")))
        set(0);
}

// One stock Tesseract pass over the frame as the camera gives it (RGB).
void stockTesseractPass(benchmark::State& state, int width, int height, Variant variant) {
    keepOpenMpOffThisThread();
    const Image frame = frameFor(width, height, variant);
    cv::Mat rgb;
    cv::cvtColor(toMat(frame), rgb, frame.channels() == 4 ? cv::COLOR_BGRA2RGB : cv::COLOR_BGR2RGB);
    RecognizerConfig::shared().setupRecognizer();
    const auto settings = RecognizerConfig::shared().settings();
    static tesseract::TessBaseAPI api;
    static const bool loaded = api.Init(settings.dataPath.empty() ? nullptr : settings.dataPath.c_str(),
                                        "eng", tesseract::OEM_LSTM_ONLY) == 0;
    if (!loaded) {
        state.SkipWithError("cannot load the eng model");
        return;
    }
    std::size_t characters = 0;
    for (auto _ : state) {
        api.SetImage(rgb.data, rgb.cols, rgb.rows, 3, static_cast<int>(rgb.step));
        std::unique_ptr<char[]> text(api.GetUTF8Text());
        characters = text ? std::strlen(text.get()) : 0;
        benchmark::DoNotOptimize(characters);
    }
    state.counters["characters"] = static_cast<double>(characters);
}

// Prints the runs as usual and keeps each one's real time per iteration, in milliseconds.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                milliseconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    // Our time per frame with the default pool and with a pool of one, against one stock pass.
    void printRatios() const {
        std::printf("\n%-31s %12s %12s %12s %10s %10s\n", "frame", "pool (ms)", "pool 1 (ms)", "stock (ms)",
                    "pool/stock", "1/stock");
        for (const std::string frame :
             {"card_1280x720", "card_1920x1080", "anchored_card_1280x720", "anchored_card_1920x1080",
              "anchored_card_3840x2160", "anchor_missing_card_1280x720", "noisy_1280x720"}) {
            const double pooled = find("recognizeFrame/" + frame);
            const double single = find("recognizeFrame/pool_of_1_" + frame);
            // The anchored frames are the plain card's frames.
            const auto card = frame.find("card_");
            const std::string plain = card == std::string::npos ? frame : frame.substr(card);
            const double stock = find("stockTesseractPass/" + plain);
            if (pooled <= 0 || stock <= 0) continue;
            std::printf("%-31s %12.1f %12.1f %12.1f %10.2f %10.2f\n", frame.c_str(), pooled, single, stock,
                        pooled / stock, single / stock);
        }
    }

private:
    double find(const std::string& name) const {
        const auto found = milliseconds_.find(name);
        return found == milliseconds_.end() ? 0 : found->second;
    }

    std::map<std::string, double> milliseconds_;
};

}  // namespace

BENCHMARK_CAPTURE(recognizeFrame, card_1280x720, 1280, 720, Variant::WholeFrame)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeFrame, card_1920x1080, 1920, 1080, Variant::WholeFrame)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeFrame, pool_of_1_card_1280x720, 1280, 720, Variant::WholeFrame, 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeFrame, pool_of_1_card_1920x1080, 1920, 1080, Variant::WholeFrame, 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeFrame, anchored_card_1280x720, 1280, 720, Variant::WithAnchors)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeFrame, anchored_card_1920x1080, 1920, 1080, Variant::WithAnchors)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeFrame, pool_of_1_anchored_card_1280x720, 1280, 720, Variant::WithAnchors, 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeFrame, pool_of_1_anchored_card_1920x1080, 1920, 1080, Variant::WithAnchors, 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeFrame, anchor_missing_card_1280x720, 1280, 720, Variant::AnchorMissing)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeFrame, pool_of_1_anchor_missing_card_1280x720, 1280, 720, Variant::AnchorMissing,
                  1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeFrame, anchored_card_3840x2160, 3840, 2160, Variant::WithAnchors)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeFrame, pool_of_1_anchored_card_3840x2160, 3840, 2160, Variant::WithAnchors, 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stockTesseractPass, card_1280x720, 1280, 720, Variant::WholeFrame)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stockTesseractPass, card_1920x1080, 1920, 1080, Variant::WholeFrame)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stockTesseractPass, card_3840x2160, 3840, 2160, Variant::WholeFrame)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeFrame, lower_half_1280x720, 1280, 720, Variant::LowerHalf)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeFrame, lower_half_1920x1080, 1920, 1080, Variant::LowerHalf)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeFrame, zone_lines_only_lower_half_1280x720, 1280, 720, Variant::ZoneLinesOnly)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeFrame, zone_lines_only_lower_half_1920x1080, 1920, 1080, Variant::ZoneLinesOnly)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeFrame, no_second_look_1280x720, 1280, 720, Variant::WithoutSecondLook)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeFrame, no_second_look_1920x1080, 1920, 1080, Variant::WithoutSecondLook)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeFrame, as_lit_1280x720, 1280, 720, Variant::AsLit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeFrame, shaded_1280x720, 1280, 720, Variant::Shaded)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeFrame, shaded_as_lit_1280x720, 1280, 720, Variant::ShadedAsLit)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeFrame, noisy_1280x720, 1280, 720, Variant::NoisyFrame)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeFrame, pool_of_1_noisy_1280x720, 1280, 720, Variant::NoisyFrame, 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stockTesseractPass, noisy_1280x720, 1280, 720, Variant::NoisyFrame)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
