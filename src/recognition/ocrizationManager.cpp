#include "recognition/ocrizationManager.h"

#include <algorithm>

#include "recognition/DocumentIdentity.h"
#include "recognition/FieldConsensus.h"

namespace orvid {

namespace {

// A side whose readings do not agree reads on, at most this many times the quota's readings...
constexpr std::int64_t kReadingsPerQuota = 4;
// ...or this many times the quota's frames once the quota is reached: frames that give no reading
// (the card turned over, or out of view) end the wait too.
constexpr std::int64_t kFramesPerQuota = 8;
// Until twice the quota's readings give a field printed over several lines, the last line they
// reach is not taken for its end.
constexpr std::int64_t kLinesEndAfterQuotas = 2;

}  // namespace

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
        dropReadings();
    }
    ++generation_;
    canI = true;
}

void ocrizationManager::startOver() {
    std::lock_guard lock(mutex_);
    dropReadings();
}

void ocrizationManager::dropReadings() {
    condidatResult_.clear();
    otherDocument_.clear();
    validInfo_ = std::make_shared<FieldsInformation>();
    fieldsInDoubt_.clear();
    readingsAgree_ = false;
    framesAfterQuota_ = 0;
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
            if (maxAttemptsExceeded()) {
                std::lock_guard lock(mutex_);
                ++framesAfterQuota_;
            }
            canI = true;
            if (completion) completion(readable, detected, reader->fieldsResult);
        });
}

ocrizationManager::Keeping ocrizationManager::addResult(FieldsInformationPtr docExtraction) {
    if (!docExtraction) docExtraction = std::make_shared<FieldsInformation>();
    std::vector<FieldsInformationPtr> readings;
    Keeping keeping;
    {
        std::lock_guard lock(mutex_);
        keeping = place(std::move(docExtraction));
        readings = condidatResult_;
    }
    if (keeping == Keeping::setAside || static_cast<std::int64_t>(readings.size()) < maxAttempt.load())
        return keeping;
    FieldConsensus::Rules rules = consensusRules();
    rules.linesEndAfter = static_cast<std::size_t>(kLinesEndAfterQuotas * quota());
    const bool agree = FieldConsensus::settle(readings, rules).inDoubt.empty();
    std::lock_guard lock(mutex_);
    // Only if no flush came meanwhile.
    if (condidatResult_.size() == readings.size()) readingsAgree_ = agree;
    return keeping;
}

// A reading of another document than most of the kept readings. A frame misread beyond what frames
// misread looks like one too: setting it aside costs a reading, and the next reading of the side's
// document ends its run.
bool ocrizationManager::namesAnotherDocument(const FieldsInformation& reading) const {
    const auto others =
        std::count_if(condidatResult_.begin(), condidatResult_.end(), [&](const FieldsInformationPtr& kept) {
            return DocumentIdentity::namesAnotherDocument(*kept, reading);
        });
    return 2 * static_cast<std::size_t>(others) > condidatResult_.size();
}

ocrizationManager::Keeping ocrizationManager::place(FieldsInformationPtr reading) {
    if (!namesAnotherDocument(*reading)) {
        condidatResult_.push_back(std::move(reading));
        otherDocument_.clear();
        return Keeping::kept;
    }
    // The readings set aside must follow one another and show one document.
    if (!otherDocument_.empty() && DocumentIdentity::namesAnotherDocument(*otherDocument_.back(), *reading))
        otherDocument_.clear();
    otherDocument_.push_back(std::move(reading));
    // As many readings in a row as settle a field: the other document is no passing misreading.
    const auto agreeing = std::min<std::size_t>(FieldConsensus::kAgreeing, static_cast<std::size_t>(quota()));
    if (otherDocument_.size() < agreeing) return Keeping::setAside;
    std::vector<FieldsInformationPtr> newDocument = std::move(otherDocument_);
    dropReadings();
    condidatResult_ = std::move(newDocument);
    return Keeping::startedOver;
}

bool ocrizationManager::maxAttemptsExceeded() const { return stepCounter() >= maxAttempt.load(); }

std::int64_t ocrizationManager::quota() const { return std::max<std::int64_t>(maxAttempt.load(), 1); }

FieldConsensus::Rules ocrizationManager::consensusRules() const {
    const auto readings = static_cast<std::size_t>(quota());
    FieldConsensus::Rules rules;
    rules.agreeing = std::min(FieldConsensus::kAgreeing, readings);
    rules.agreeingByLetter = std::min(FieldConsensus::kAgreeingByLetter, readings);
    rules.from = readings;
    return rules;
}

std::int64_t ocrizationManager::readingBudget() const { return kReadingsPerQuota * quota(); }

std::int64_t ocrizationManager::frameBudget() const { return kFramesPerQuota * quota(); }

bool ocrizationManager::isSideSettled() const {
    if (!maxAttemptsExceeded()) return false;
    std::lock_guard lock(mutex_);
    return readingsAgree_ || static_cast<std::int64_t>(condidatResult_.size()) >= readingBudget() ||
           framesAfterQuota_ >= frameBudget();
}

std::vector<std::string> ocrizationManager::fieldsInDoubt() const {
    std::lock_guard lock(mutex_);
    return fieldsInDoubt_;
}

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
    const auto consensus = FieldConsensus::settle(readings, consensusRules());
    for (const auto& [name, value] : consensus.settled->fieldsInformation) settled->addFieldInfo(name, value);
    std::lock_guard lock(mutex_);
    validInfo_ = std::move(settled);
    fieldsInDoubt_ = consensus.inDoubt;
}

}  // namespace orvid
