#include "recognition/orvOcrEngine.h"

#include "platform/MainQueue.h"
#include <thread>
#include "platform/Unicode.h"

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

}  // namespace

struct orvOcrEngine::State {
    std::mutex mutex;  // one recognition at a time per wrapper: the recognizer is not re-entrant
    std::shared_ptr<TextRecognizer> recognizer;

    OrvTextLines process(const Image& image, bool blocks) {
        std::lock_guard lock(mutex);
        if (!recognizer) {
            auto& factory = textRecognizerFactory();
            if (factory) recognizer = factory();
        }
        return toLines(recognizer ? recognizer->process(image) : std::nullopt, blocks);
    }
};

orvOcrEngine::orvOcrEngine() : state_(std::make_shared<State>()) {}

orvOcrEngine::orvOcrEngine(std::shared_ptr<TextRecognizer> recognizer) : state_(std::make_shared<State>()) {
    state_->recognizer = std::move(recognizer);
}

orvOcrEngine::~orvOcrEngine() = default;

OrvTextLines orvOcrEngine::recognizeNow(const Image& image) { return state_->process(image, false); }

OrvTextLines orvOcrEngine::recognizeBlocksNow(const Image& image) { return state_->process(image, true); }

void orvOcrEngine::recognize(const Image& image, Completion completion) { run(image, false, std::move(completion)); }

void orvOcrEngine::recognizeBlocks(const Image& image, Completion completion) {
    run(image, true, std::move(completion));
}

void orvOcrEngine::run(const Image& image, bool blocks, Completion completion) {
    std::thread([state = state_, image, blocks, completion = std::move(completion)]() mutable {
        OrvTextLines lines = state->process(image, blocks);
        dispatch::MainQueue::shared().async(
            [completion = std::move(completion), lines = std::move(lines)]() mutable { completion(std::move(lines)); });
    }).detach();
}

}  // namespace orvid
