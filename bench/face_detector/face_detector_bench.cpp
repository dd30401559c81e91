// The face detector on frames as the screens hand them over: a selfie buffer (a portrait scene
// turned a quarter turn, 960 x 540) holding a face at arm's length, and document frames (1280 x 720,
// 1920 x 1080) holding a face as large as the frame allows (the cost of a frame is that of its
// size: the search scans the whole frame whatever it holds) and as small as a holder's photo on
// a filmed card. Frames without a face cost the search alone. OpenCV is held to one thread, so
// every figure is that of one core.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>

#include "platform/image/ImageCv.h"
#include "platform/face/orvFaceDetector.h"

namespace {

using namespace orvid;

cv::Mat photo(const std::string& name) {
    return toMat(Image::fromFile(std::string(ORVID_SOURCE_DIR) + "/tests/data/faces/" + name));
}

// A width x height frame of grey with the photograph scaled to `photoHeight` rows in its middle.
cv::Mat frameWith(const cv::Mat& picture, int width, int height, int photoHeight) {
    cv::Mat frame(height, width, CV_8UC3, cv::Scalar(128, 128, 128));
    if (photoHeight <= 0) return frame;
    cv::Mat scaled;
    cv::resize(picture, scaled, cv::Size(picture.cols * photoHeight / picture.rows, photoHeight), 0, 0,
               cv::INTER_AREA);
    const int w = std::min(scaled.cols, width), h = std::min(scaled.rows, height);
    scaled(cv::Rect((scaled.cols - w) / 2, (scaled.rows - h) / 2, w, h))
        .copyTo(frame(cv::Rect((width - w) / 2, (height - h) / 2, w, h)));
    return frame;
}

void detectSelfie(benchmark::State& state, int photoHeight) {
    cv::setNumThreads(1);
    // The portrait scene, 540 x 960, turned into the landscape buffer.
    cv::Mat buffer;
    cv::rotate(frameWith(photo("lisa2.jpg"), 540, 960, photoHeight), buffer, cv::ROTATE_90_COUNTERCLOCKWISE);
    const Image frame = fromMat(buffer);
    orvFaceDetector detector;
    std::size_t faces = 0;
    const auto count = [&faces](const std::vector<FaceFeature>& found) { faces = found.size(); };
    detector.recognize(frame, count);  // loads the models outside the timing
    for (auto _ : state) detector.recognize(frame, count);
    state.counters["faces"] = static_cast<double>(faces);
}

void detectDocument(benchmark::State& state, int width, int height, int photoHeight) {
    cv::setNumThreads(1);
    const Image frame = fromMat(frameWith(photo("025_03.jpg"), width, height, photoHeight));
    orvFaceDetector detector;
    std::size_t faces = 0;
    const auto count = [&faces](const std::vector<FaceFeature>& found) { faces = found.size(); };
    detector.recognize(frame, false, count);
    for (auto _ : state) detector.recognize(frame, false, count);
    state.counters["faces"] = static_cast<double>(faces);
}

}  // namespace

// lisa2 at 960 rows: a face about 300 pixels wide, as at arm's length.
BENCHMARK_CAPTURE(detectSelfie, selfie_960x540, 960)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(detectSelfie, selfie_960x540_face_far, 640)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(detectSelfie, selfie_960x540_no_face, 0)->Unit(benchmark::kMillisecond);
// 025_03 at the frame's height: a face about 240 (720) or 380 (1080) pixels wide; at 280 rows a
// face about 100 pixels wide, a holder's photo on a card filling the frame.
BENCHMARK_CAPTURE(detectDocument, document_1280x720, 1280, 720, 720)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(detectDocument, document_1280x720_holder_photo, 1280, 720, 280)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(detectDocument, document_1920x1080, 1920, 1080, 1080)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(detectDocument, document_1920x1080_holder_photo, 1920, 1080, 420)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(detectDocument, document_1920x1080_no_face, 1920, 1080, 0)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
