#pragma once
// Fakes shared by the pipeline tests: a scripted recognizer, readers over it, a manual check
// clock and a parameter store in a temporary Documents directory.
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/OrvIdSession.h"
#include "core/orvIdDataFile.h"
#include "platform/image/Image.h"
#include "platform/queue/MainQueue.h"
#include "platform/text/TextRecognizer.h"
#include "recognition/CheckClock.h"
#include "recognition/IdentityOcrizer.h"
#include "support/TemporaryFolder.h"

namespace orvid::testing {

inline Image blankImage(int width = 64, int height = 48) {
    return Image(width, height, 3,
                 std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 3), 128));
}

// Answers each recognition with the next scripted page: one block per text line, each line with
// its own box; an empty optional stands for a recognizer error. Past the script it finds nothing.
// A frame scripted as out of time gives nothing and says it ran out of time.
class ScriptedRecognizer : public TextRecognizer {
public:
    using Page = std::optional<std::vector<std::string>>;

    void add(Page page) {
        std::lock_guard lock(mutex_);
        pages_.push_back(std::move(page));
        outOfTime_.push_back(false);
    }
    void addOutOfTime() {
        std::lock_guard lock(mutex_);
        pages_.push_back(std::nullopt);
        outOfTime_.push_back(true);
    }
    bool ranOutOfTime() const override {
        std::lock_guard lock(mutex_);
        return ranOutOfTime_;
    }
    int calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    std::optional<std::vector<RecognizedBlock>> process(const Image&) override {
        std::lock_guard lock(mutex_);
        ++calls_;
        ranOutOfTime_ = false;
        if (pages_.empty()) return std::vector<RecognizedBlock>{};
        Page page = std::move(pages_.front());
        pages_.pop_front();
        ranOutOfTime_ = outOfTime_.front();
        outOfTime_.pop_front();
        if (!page) return std::nullopt;
        std::vector<RecognizedBlock> blocks;
        double y = 10;
        for (const auto& text : *page) {
            const Rect box{10, y, 8.0 * static_cast<double>(text.size()), 12};
            blocks.push_back({text, box, {{text, box}}});
            y += 20;
        }
        return blocks;
    }

private:
    mutable std::mutex mutex_;
    std::deque<Page> pages_;
    std::deque<bool> outOfTime_;  // one for each page
    bool ranOutOfTime_ = false;
    int calls_ = 0;
};

// A reader of "key=value" lines through its own recognizer wrapper, completing on the main queue
// like the real readers: the signs found are the lines holding "=", the count read is the number
// of fields, the document rectangle holds every line.
class KeyValueReader : public IdentityOcrizer {
public:
    KeyValueReader(std::shared_ptr<TextRecognizer> recognizer, int threshold, bool faceNone) {
        ocrEngine = std::make_shared<orvOcrEngine>(std::move(recognizer));
        estimationThreshold = threshold;
        faceNotIn = faceNone;
    }

    void recognizeImage(const Image& inputImage, std::function<void(int)> completion) override {
        if (!ocrEngine) return completion(0);
        ocrEngine->recognize(inputImage, [this, completion](OrvTextLines lines) {
            int signs = 0;
            for (const auto& line : lines) {
                if (line->value.find('=') == std::string::npos) continue;
                valideLines.push_back(line);
                ++signs;
            }
            completion(signs);
        });
    }

    int inferfieldsInfo() override {
        std::optional<Rect> all;
        for (const auto& line : valideLines) {
            const auto at = line->value.find('=');
            fieldsResult->addFieldInfo(line->value.substr(0, at), line->value.substr(at + 1));
            drawingRect.push_back(line->bounds);
            if (!all) {
                all = line->bounds;
                continue;
            }
            const double left = std::min(all->minX(), line->bounds.minX());
            const double top = std::min(all->minY(), line->bounds.minY());
            const double right = std::max(all->maxX(), line->bounds.maxX());
            const double bottom = std::max(all->maxY(), line->bounds.maxY());
            all = Rect{left, top, right - left, bottom - top};
        }
        if (all) docRect = *all;
        return fieldsResult->getFieldsSize();
    }
};

// A reader without a recognizer: each frame completes with the scripted count and estimate and
// fields, synchronously or, when held, only once release() is called.
class ScriptedReader : public IdentityOcrizer {
public:
    struct Frame {
        int signs = 0;
        int estimate = 0;
        std::vector<std::pair<std::string, std::string>> fields;
    };

    explicit ScriptedReader(int threshold = 0, bool faceNone = false) {
        ocrEngine.reset();
        estimationThreshold = threshold;
        faceNotIn = faceNone;
    }

    std::deque<Frame> frames;
    bool holdCompletion = false;
    int buildModelCalls = 0;
    int inferCalls = 0;
    int flushCalls = 0;

    void buildModel() override { ++buildModelCalls; }
    void flush() override {
        IdentityOcrizer::flush();
        ++flushCalls;
    }
    void recognizeImage(const Image&, std::function<void(int)> completion) override {
        current_ = frames.empty() ? Frame{} : frames.front();
        if (!frames.empty()) frames.pop_front();
        if (holdCompletion) {
            held_ = std::move(completion);
            return;
        }
        completion(current_.signs);
    }
    int inferfieldsInfo() override {
        ++inferCalls;
        for (const auto& [key, value] : current_.fields) fieldsResult->addFieldInfo(key, value);
        return current_.estimate;
    }
    bool release() {
        if (!held_) return false;
        auto completion = std::move(held_);
        held_ = nullptr;
        completion(current_.signs);
        return true;
    }

private:
    Frame current_;
    std::function<void(int)> held_;
};

// Check timing on a clock the test moves by hand.
class ManualCheckClock {
public:
    explicit ManualCheckClock(double start = 1000.0) : now_(std::make_shared<double>(start)) {
        CheckClock::setSource([now = now_] { return *now; });
    }
    ~ManualCheckClock() { CheckClock::setSource(nullptr); }
    ManualCheckClock(const ManualCheckClock&) = delete;
    ManualCheckClock& operator=(const ManualCheckClock&) = delete;

    double now() const { return *now_; }
    void set(double seconds) { *now_ = seconds; }
    void advance(double seconds) { *now_ += seconds; }

private:
    std::shared_ptr<double> now_;
};

// A parameter database of its own in a temporary Documents directory, and a fresh session.
class TemporaryParameterStore {
public:
    TemporaryParameterStore() {
        setenv("ORVID_DOCUMENTS_DIR", directory_.string().c_str(), 1);
        orvIdDataFile::resetForTesting();
        OrvIdSession::resetForTesting();
    }
    // The session lets go of the database before the folder goes.
    ~TemporaryParameterStore() { OrvIdSession::resetForTesting(); }
    TemporaryParameterStore(const TemporaryParameterStore&) = delete;
    TemporaryParameterStore& operator=(const TemporaryParameterStore&) = delete;

    void addService(const std::string& type, const std::string& activeChecks,
                    const std::string& configuration) {
        orvIdDataFile::shared().InsertIntoService(type, "01", activeChecks, "", configuration);
    }
    void addCheckText(const std::string& checkId, const std::string& language, const std::string& number,
                      const std::string& text) {
        orvIdDataFile::shared().InsertIntoTxtCheck(checkId, "01", number, language, text);
    }

private:
    TemporaryFolder directory_{"orvid-pipeline"};
};

// Pumps the main queue until the predicate holds (the recognizer completes there).
inline bool pumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return dispatch::MainQueue::shared().runUntil(done, timeout);
}

}  // namespace orvid::testing
