#include "recognition/orvOcrEngine.h"

#include <atomic>
#include <exception>
#include <mutex>

#include "platform/base/Unicode.h"
#include "platform/queue/MainQueue.h"
#include "platform/queue/SerialQueue.h"

namespace orvid {

namespace {

std::string withoutTrailingNewlines(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

OrvTextLines toLines(const std::optional<std::vector<RecognizedBlock>>& blocks, bool perBlock) {
    OrvTextLines lines;
    if (!blocks) return lines;
    for (const auto& block : *blocks) {
        if (perBlock) {
            std::string text = unicode::foldDiacritics(withoutTrailingNewlines(block.text));
            for (char& c : text)
                if (c == '\n') c = ' ';
            lines.push_back(std::make_shared<OrvTextLine>(std::move(text), block.box));
            continue;
        }
        for (const auto& line : block.lines)
            lines.push_back(std::make_shared<OrvTextLine>(
                unicode::foldDiacritics(withoutTrailingNewlines(line.text)), line.box));
    }
    return lines;
}

// Recognitions run one after another on one worker thread; the document screen hands over one
// frame at a time, so nothing waits in practice. Made after the main queue, so it is destroyed
// first at exit: a recognition still running then can still post its completion.
dispatch::SerialQueue& recognitionQueue() {
    dispatch::MainQueue::shared();
    static dispatch::SerialQueue queue("orvid.recognition");
    return queue;
}

}  // namespace

struct orvOcrEngine::State {
    std::mutex mutex;  // one recognition at a time per wrapper: the recognizer is not re-entrant
    TextRecognizerFactory factory;
    std::shared_ptr<TextRecognizer> recognizer;
    // Handed to the recognizer before each recognition; a lock of their own, so that setting them
    // never waits for a recognition in progress.
    std::mutex anchorsMutex;
    std::vector<std::string> anchors;
    std::atomic<std::uint64_t> outOfTime{0};

    std::vector<std::string> currentAnchors() {
        std::lock_guard lock(anchorsMutex);
        return anchors;
    }

    OrvTextLines process(const Image& image, bool blocks) {
        std::lock_guard lock(mutex);
        try {
            if (!recognizer && factory) recognizer = factory();
            if (recognizer) recognizer->setAnchors(currentAnchors());
            auto read = recognizer ? recognizer->process(image) : std::nullopt;
            if (recognizer && recognizer->ranOutOfTime()) ++outOfTime;
            return toLines(read, blocks);
        } catch (const std::exception&) {
            // A failed recognition reads as a frame without text.
            return {};
        }
    }
};

orvOcrEngine::orvOcrEngine() : state_(std::make_shared<State>()) {
    state_->factory = textRecognizerFactory();
}

orvOcrEngine::orvOcrEngine(std::shared_ptr<TextRecognizer> recognizer) : state_(std::make_shared<State>()) {
    state_->recognizer = std::move(recognizer);
}

orvOcrEngine::~orvOcrEngine() = default;

void orvOcrEngine::setAnchors(std::vector<std::string> anchors) {
    std::lock_guard lock(state_->anchorsMutex);
    state_->anchors = std::move(anchors);
}

OrvTextLines orvOcrEngine::recognizeNow(const Image& image) { return state_->process(image, false); }

OrvTextLines orvOcrEngine::recognizeBlocksNow(const Image& image) { return state_->process(image, true); }

std::uint64_t orvOcrEngine::recognitionsOutOfTime() const { return state_->outOfTime; }

void orvOcrEngine::recognize(const Image& image, Completion completion) {
    run(image, false, std::move(completion));
}

void orvOcrEngine::recognizeBlocks(const Image& image, Completion completion) {
    run(image, true, std::move(completion));
}

void orvOcrEngine::run(const Image& image, bool blocks, Completion completion) {
    // The completion leaves the worker with the lines, so it runs and is released on the main queue.
    recognitionQueue().async([state = state_, image, blocks, completion = std::move(completion)]() mutable {
        OrvTextLines lines = state->process(image, blocks);
        dispatch::MainQueue::shared().async(
            [completion = std::move(completion), lines = std::move(lines)]() mutable {
                if (completion) completion(std::move(lines));
            });
    });
}

}  // namespace orvid
