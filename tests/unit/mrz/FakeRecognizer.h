#pragma once
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "platform/queue/MainQueue.h"
#include "platform/text/TextRecognizer.h"
#include "recognition/IdentityOcrizer.h"
#include "recognition/orvOcrEngine.h"

// A recognizer that answers every image with the same lines, in one block, and remembers the
// size of the image it was given.
class FakeRecognizer : public orvid::TextRecognizer {
public:
    explicit FakeRecognizer(std::vector<orvid::RecognizedLine> lines) : lines_(std::move(lines)) {}

    std::optional<std::vector<orvid::RecognizedBlock>> process(const orvid::Image& image) override {
        std::lock_guard lock(mutex_);
        lastWidth_ = image.width();
        lastHeight_ = image.height();
        orvid::RecognizedBlock block;
        block.lines = lines_;
        return std::vector<orvid::RecognizedBlock>{block};
    }
    std::pair<int, int> lastImageSize() {
        std::lock_guard lock(mutex_);
        return {lastWidth_, lastHeight_};
    }

private:
    std::mutex mutex_;
    std::vector<orvid::RecognizedLine> lines_;
    int lastWidth_ = -1, lastHeight_ = -1;
};

// One frame through a reader the way the pipeline drives it: flush, recognise, and when the
// reader found at least one sign of its document, extract the fields.
struct FrameOutcome {
    int signsFound = -1;
    int estimation = 0;
};

inline orvid::Image blankFrame(int width, int height) {
    return orvid::Image(width, height, 3, std::vector<std::uint8_t>(std::size_t(width) * height * 3, 255));
}

inline FrameOutcome readFrame(orvid::IdentityOcrizer& reader, std::shared_ptr<FakeRecognizer> recognizer,
                              const orvid::Image& frame) {
    reader.ocrEngine = std::make_shared<orvid::orvOcrEngine>(std::move(recognizer));
    reader.flush();
    FrameOutcome outcome;
    bool completed = false;
    reader.recognizeImage(frame, [&](int signs) {
        outcome.signsFound = signs;
        completed = true;
    });
    EXPECT_TRUE(
        orvid::dispatch::MainQueue::shared().runUntil([&] { return completed; }, std::chrono::seconds(10)));
    if (outcome.signsFound >= 1) outcome.estimation = reader.inferfieldsInfo();
    return outcome;
}
