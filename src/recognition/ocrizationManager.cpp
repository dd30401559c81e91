#include "recognition/ocrizationManager.h"

#include <optional>

#include "core/StringMetrics.h"
#include "recognition/LetterVote.h"

namespace orvid {

ocrizationManager::ocrizationManager(std::int64_t searchCount)
    : maxAttempt(searchCount),
      ocrizerEngine_(std::make_shared<IdentityOcrizer>()),
      validInfo_(std::make_shared<FieldsInformation>()) {
    isFaceNotIn = ocrizerEngine_->faceNotIn;
}

IdentityOcrizerPtr ocrizationManager::ocrizerEngine() const {
    std::lock_guard lock(mutex_);
    return ocrizerEngine_;
}

std::vector<FieldsInformationPtr> ocrizationManager::condidatResult() const {
    std::lock_guard lock(mutex_);
    return condidatResult_;
}

std::int64_t ocrizationManager::stepCounter() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::int64_t>(condidatResult_.size());
}

FieldsInformationPtr ocrizationManager::validInfo() const {
    std::lock_guard lock(mutex_);
    return validInfo_;
}

void ocrizationManager::configureEngine(IdentityOcrizerPtr engine) {
    if (!engine) engine = std::make_shared<IdentityOcrizer>();
    flush();
    {
        std::lock_guard lock(mutex_);
        ocrizerEngine_ = engine;
    }
    isFaceNotIn = engine->faceNotIn;
    engine->buildModel();
    estimationThreshold = engine->estimationThreshold;
}

void ocrizationManager::flush() {
    IdentityOcrizerPtr reader = ocrizerEngine();
    reader->flush();
    reader->ocrEngine.reset();
    {
        std::lock_guard lock(mutex_);
        condidatResult_.clear();
        validInfo_ = std::make_shared<FieldsInformation>();
    }
    ++generation_;
    canI = true;
}

std::int64_t ocrizationManager::getOcrizationstatus() const { return stepCounter(); }

void ocrizationManager::imageDidReady(const Image& image, FrameCompletion completion) {
    bool open = true;
    if (!canI.compare_exchange_strong(open, false)) return;
    IdentityOcrizerPtr reader = ocrizerEngine();
    reader->flush();
    // The frame is finished by the reader it was given to; a flush meanwhile (which also reopened
    // the gate) makes it stale, and a stale frame is not reported.
    std::weak_ptr<ocrizationManager> weak = weak_from_this();
    const bool shared = !weak.expired();
    const std::uint64_t generation = generation_.load();
    reader->recognizeImage(
        image, [this, weak, shared, generation, reader, completion = std::move(completion)](int signsFound) {
            std::shared_ptr<ocrizationManager> keepAlive = weak.lock();
            if (shared && !keepAlive) return;
            if (generation != generation_.load()) return;
            bool readable = false, detected = false;
            if (signsFound >= 1) {
                const std::int64_t estimate = reader->inferfieldsInfo();
                readable = estimate > estimationThreshold.load();
                detected = estimate > 0;
            }
            canI = true;
            if (completion) completion(readable, detected, reader->fieldsResult);
        });
}

void ocrizationManager::addResult(FieldsInformationPtr docExtraction) {
    if (!docExtraction) docExtraction = std::make_shared<FieldsInformation>();
    std::lock_guard lock(mutex_);
    condidatResult_.push_back(std::move(docExtraction));
}

bool ocrizationManager::maxAttemptsExceeded() const { return stepCounter() >= maxAttempt.load(); }

FieldsInformationPtr ocrizationManager::getLastEstimation() const {
    std::lock_guard lock(mutex_);
    if (condidatResult_.empty()) return std::make_shared<FieldsInformation>();
    return condidatResult_.back();
}

void ocrizationManager::inferValidInfo() {
    std::vector<FieldsInformationPtr> readings;
    FieldsInformationPtr settled;
    {
        std::lock_guard lock(mutex_);
        readings = condidatResult_;
        // Written into a copy: whoever holds the current map keeps it as it was.
        settled = std::make_shared<FieldsInformation>(*validInfo_);
    }
    if (readings.empty()) return;

    for (const std::string& name : readings.front()->getFieldsName()) {
        std::vector<std::optional<std::string>> values;
        values.reserve(readings.size());
        for (const auto& reading : readings) values.push_back(reading->getFieldInfoByKey(name));

        // A value its reader confirmed wins over unconfirmed ones, however many agree on those.
        bool anyConfirmed = false;
        for (std::size_t i = 0; i < values.size(); ++i)
            anyConfirmed = anyConfirmed || (values[i] && readings[i]->isConfirmed(name));

        bool letterByLetter = false;
        std::vector<std::string> candidates;
        std::size_t best = 0;
        double bestScore = 0.0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (!values[i] || (anyConfirmed && !readings[i]->isConfirmed(name))) continue;
            letterByLetter = letterByLetter || readings[i]->settlesLetterByLetter(name);
            candidates.push_back(*values[i]);
            const StringMetrics metric(*values[i]);
            double score = 0.0;
            for (const auto& other : values)
                if (other) score += metric.distance(*other);
            if (score > bestScore) {
                bestScore = score;
                best = i;
            }
        }
        settled->addFieldInfo(
            name, letterByLetter ? lettersMostReadingsAgreeOn(candidates, *values[best]) : *values[best]);
    }
    std::lock_guard lock(mutex_);
    validInfo_ = std::move(settled);
}

}  // namespace orvid
