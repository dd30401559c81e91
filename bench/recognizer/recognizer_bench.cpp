// The recognizer on a generated card frame: the whole frame as the card readers give it, its
// lower half as the zone reader crops it (read in full, and for zone lines only, as the zone
// readers ask: the cost of a frame whose zone is not in view), without the second look for short
// texts, without evening out the lighting, on a card half in shadow, and on a noisy, slightly
// blurred frame. Reports milliseconds per frame and the lines found.
#include <benchmark/benchmark.h>

#include <map>
#include <tuple>
#include <opencv2/imgproc.hpp>

#include "CardRenderer.h"
#include "platform/ImageCv.h"
#include "platform/RecognizerConfig.h"
#include "platform/TesseractRecognizer.h"
#include "recognition/orvOcrEngine.h"

namespace {

using namespace orvid;

enum class Variant { WholeFrame, LowerHalf, ZoneLinesOnly, WithoutSecondLook, AsLit, Shaded, ShadedAsLit, NoisyFrame };

Image frameFor(int width, int height, Variant variant) {
    Image frame = testing::renderCardFrame(width, height).image;
    if (variant == Variant::LowerHalf || variant == Variant::ZoneLinesOnly) return frame.crop({0, 0.5 * height, double(width), double(height)});
    if (variant == Variant::Shaded || variant == Variant::ShadedAsLit) return testing::inShadow(frame);
    if (variant == Variant::NoisyFrame) {
        cv::Mat mat = toMat(frame), noise(mat.size(), CV_16SC3);
        cv::randn(noise, 0, 12);
        cv::Mat noisy;
        mat.convertTo(noisy, CV_16SC3);
        noisy += noise;
        noisy.convertTo(mat, CV_8UC3);
        cv::GaussianBlur(mat, mat, cv::Size(3, 3), 0.8);
        return fromMat(mat);
    }
    return frame;
}

orvOcrEngine& engineFor(Variant variant) {
    static std::map<std::tuple<bool, bool, bool>, std::unique_ptr<orvOcrEngine>> engines;
    RecognizerConfig::shared().setupRecognizer();
    auto settings = RecognizerConfig::shared().settings();
    settings.sparseText = variant != Variant::WithoutSecondLook;
    settings.flattenLighting = variant != Variant::AsLit && variant != Variant::ShadedAsLit;
    const bool zoneLines = variant == Variant::ZoneLinesOnly;
    auto& engine = engines[{settings.sparseText, settings.flattenLighting, zoneLines}];
    if (!engine) {
        auto recognizer = makeTesseractRecognizerWith(settings);
        if (zoneLines) recognizer->setFocus(RecognitionFocus::zoneLines);
        engine = std::make_unique<orvOcrEngine>(recognizer);
    }
    return *engine;
}

void recognizeFrame(benchmark::State& state, int width, int height, Variant variant) {
    const Image frame = frameFor(width, height, variant);
    orvOcrEngine& engine = engineFor(variant);
    engine.recognizeNow(frame);  // loads the models outside the timing
    std::size_t lines = 0;
    for (auto _ : state) {
        lines = engine.recognizeNow(frame).size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}

}  // namespace

BENCHMARK_CAPTURE(recognizeFrame, card_1280x720, 1280, 720, Variant::WholeFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeFrame, card_1920x1080, 1920, 1080, Variant::WholeFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeFrame, lower_half_1280x720, 1280, 720, Variant::LowerHalf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recognizeFrame, lower_half_1920x1080, 1920, 1080, Variant::LowerHalf)->Unit(benchmark::kMillisecond);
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
BENCHMARK_CAPTURE(recognizeFrame, noisy_1280x720, 1280, 720, Variant::NoisyFrame)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
