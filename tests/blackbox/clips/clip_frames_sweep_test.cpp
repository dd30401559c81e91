// Reads every frame of the bundled sample clips with the real text recognizer, as filmed and in
// two other framings (cropped to 4:3; shrunk onto an upright 9:16 frame, as a phone held upright
// films), and hands each reading to the reader of every document side. A frame of the passport
// clip once ended the process inside Tesseract; whatever a camera shows, reading it must end.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <string>
#include <utility>
#include <vector>

#include "../common/UnhurriedReading.h"
#include "catalog/ReaderCatalog.h"
#include "platform/image/ImageCv.h"
#include "platform/queue/MainQueue.h"
#include "platform/text/TesseractRecognizer.h"
#include "platform/text/TextRecognizer.h"
#include "recognition/ReaderChoice.h"

namespace orvid {
namespace {

enum class Framing { asFilmed, cropped4to3, uprightPadded };

struct Clip {
    const char* file;
    Framing framing;
};

cv::Mat reframed(const cv::Mat& frame, Framing framing) {
    switch (framing) {
        case Framing::asFilmed: return frame;
        case Framing::cropped4to3: {
            const int width = std::min(frame.cols, frame.rows * 4 / 3);
            return frame(cv::Rect((frame.cols - width) / 2, 0, width, frame.rows)).clone();
        }
        case Framing::uprightPadded: {
            const int width = 720, height = 1280;
            cv::Mat small, upright(height, width, frame.type(), cv::Scalar::all(0));
            cv::resize(frame, small, cv::Size(width, frame.rows * width / frame.cols), 0, 0, cv::INTER_AREA);
            small.copyTo(upright(cv::Rect(0, (height - small.rows) / 2, small.cols, small.rows)));
            return upright;
        }
    }
    return frame;
}

// The real recognizer, reading each frame once per focus whatever the readers ask: with no
// labels to stop early, so that every road of the reading is taken.
class ReadOnce final : public TextRecognizer {
public:
    explicit ReadOnce(std::shared_ptr<TextRecognizer> real) : real_(std::move(real)) {}

    void setFrame(std::uint64_t frame) {
        std::lock_guard lock(mutex_);
        frame_ = frame;
    }
    void setFocus(RecognitionFocus focus) override { focus_ = focus; }

    std::optional<std::vector<RecognizedBlock>> process(const Image& image) override {
        std::lock_guard lock(mutex_);
        const auto key = std::make_pair(frame_, focus_.load());
        if (auto known = read_.find(key); known != read_.end()) return known->second;
        real_->setFocus(key.second);
        return read_[key] = real_->process(image);
    }

private:
    std::shared_ptr<TextRecognizer> real_;
    std::mutex mutex_;
    std::uint64_t frame_ = 0;
    std::atomic<RecognitionFocus> focus_{RecognitionFocus::everything};
    std::map<std::pair<std::uint64_t, RecognitionFocus>, std::optional<std::vector<RecognizedBlock>>> read_;
};

// Every reader of the catalog, one per document side.
std::vector<ReaderChoice> everyReader() {
    return {ReaderChoice::forSide("mar", "01"), ReaderChoice::forSide("mar", "02"),
            ReaderChoice::forSide("mar", "03"), ReaderChoice::forSide("mar", "04"),
            ReaderChoice::forSide("mar", "05"), ReaderChoice::forSide("mar", "14"),
            ReaderChoice::forSide("civ", "01"), ReaderChoice::forSide("civ", "02"),
            ReaderChoice::forSide("fra", "01"), ReaderChoice::forSide("deu", "01"),
            ReaderChoice::forSide("deu", "02")};
}

// The reader's count of its document's signs in the frame, its fields inferred when it found any.
int readWith(const ReaderChoice& choice, const Image& frame, ReadOnce& recognizer) {
    recognizer.setFocus(RecognitionFocus::everything);  // a zone reader narrows it for itself
    IdentityOcrizerPtr reader = ReaderCatalog::makeReader(choice);
    reader->buildModel();
    std::optional<int> signs;
    reader->recognizeImage(frame, [&](int found) { signs = found; });
    if (!dispatch::MainQueue::shared().runUntil([&] { return signs.has_value(); }, std::chrono::minutes(2)))
        return -1;
    if (*signs >= 1) reader->inferfieldsInfo();
    return *signs;
}

std::string nameOf(const ::testing::TestParamInfo<Clip>& info) {
    static const char* framings[] = {"as_filmed", "cropped_4_3", "upright_9_16"};
    std::string name = info.param.file;
    name = name.substr(0, name.find('.'));
    for (auto& c : name)
        if (c == '-') c = '_';
    return name + "_" + framings[int(info.param.framing)];
}

class ClipFrames : public ::testing::TestWithParam<Clip> {};

TEST_P(ClipFrames, EveryFrameIsReadByEveryReader) {
    const Clip& clip = GetParam();
    cv::VideoCapture video(std::string(ORVID_SOURCE_DIR) + "/data/samples/" + clip.file, cv::CAP_FFMPEG);
    ASSERT_TRUE(video.isOpened()) << clip.file;

    RecognizerConfig::shared().setupRecognizer();
    auto recognizer = std::make_shared<ReadOnce>(
        makeTesseractRecognizerWith(blackbox::unhurried(RecognizerConfig::shared().settings())));
    setTextRecognizerFactory([recognizer] { return recognizer; });
    struct RestoreRecognizer {
        ~RestoreRecognizer() { setTextRecognizerFactory(nullptr); }
    } restore;

    int frames = 0, framesWithText = 0;
    for (cv::Mat frame; video.read(frame);) {
        recognizer->setFrame(++frames);
        const Image image = fromMat(reframed(frame, clip.framing));
        recognizer->setFocus(RecognitionFocus::everything);
        const auto lines = recognizer->process(image);
        ASSERT_TRUE(lines.has_value()) << "frame " << frames;
        if (!lines->empty()) ++framesWithText;
        for (const auto& choice : everyReader())
            ASSERT_GE(readWith(choice, image, *recognizer), 0) << "frame " << frames << " never answered";
    }
    EXPECT_GE(frames, 30) << clip.file;
    // The document is in every frame of the clips: the recognizer finds print in each.
    EXPECT_EQ(framesWithText, frames) << clip.file;
}

INSTANTIATE_TEST_SUITE_P(Clips, ClipFrames,
                         ::testing::Values(Clip{"passport-mar.mp4", Framing::asFilmed},
                                           Clip{"passport-mar.mp4", Framing::cropped4to3},
                                           Clip{"passport-mar.mp4", Framing::uprightPadded},
                                           Clip{"mar-id-front.mp4", Framing::asFilmed},
                                           Clip{"mar-id-front.mp4", Framing::cropped4to3},
                                           Clip{"mar-id-front.mp4", Framing::uprightPadded},
                                           Clip{"mar-id-back.mp4", Framing::asFilmed},
                                           Clip{"mar-id-back.mp4", Framing::cropped4to3},
                                           Clip{"mar-id-back.mp4", Framing::uprightPadded}),
                         nameOf);

}  // namespace
}  // namespace orvid
