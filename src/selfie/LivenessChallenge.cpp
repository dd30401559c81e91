/*
 * Keeps the move challenge's state behind one mutex. reset loads a set-up; presentFirstMove and
 * presentNextMove number each presentation and write its entry as false; movePassed and
 * moveTimedOut spend tries and choose what follows through tryOtherMovement; frameProcessed drains
 * the countdown bar. The private helpers run only from public methods that already hold the lock,
 * so they never take it again, which the non-recursive mutex requires.
 */
#include "selfie/LivenessChallenge.h"

#include <algorithm>
#include <climits>
#include <random>

#include "selfie/SelfieMoves.h"

namespace orvid {

namespace {

// One less, without running past the int range (counts come from the configuration).
int lessOne(int value) { return value > INT_MIN ? value - 1 : value; }

}  // namespace

// The engine and its mutex live in one shared Source captured by the returned function, so every
// copy of that function draws from the same engine and may be called from several threads.
LivenessChallenge::RandomIndex LivenessChallenge::systemRandom() {
    struct Source {
        std::mutex mutex;
        std::mt19937 engine{std::random_device{}()};
    };
    auto source = std::make_shared<Source>();
    return [source](std::size_t count) {
        std::lock_guard lock(source->mutex);
        // count - 1 relies on count being at least 1; drawMove is only reached with a non-empty
        // list.
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(source->engine);
    };
}

// An empty function falls back to systemRandom, so randomIndex_ is never empty.
LivenessChallenge::LivenessChallenge(RandomIndex randomIndex)
    : randomIndex_(randomIndex ? std::move(randomIndex) : systemRandom()) {}

void LivenessChallenge::reset(const SelfieSessionSetup& setup, std::shared_ptr<OrvIdFaceRecResult> result) {
    std::lock_guard lock(mutex_);
    result_ = std::move(result);
    moveList_ = setup.moveList;
    cheksParams_ = setup.cheksParams;
    for (const auto& [move, text] : setup.msg_move) msg_move_[move] = text;
    if (setup.msg_service) msg_service_ = *setup.msg_service;
    nbrAntispoofingChecks_ = setup.nbrAntispoofingChecks;
    maxAttempt_ = setup.maxAttempt;
    // randomMove_ is cleared, so randomMove() reads empty until presentFirstMove. progressWidth_
    // goes from the pre-set-up 0.025 to 0.01, which turns a full bar from 40 into 100 processed
    // frames.
    antispoofingIter_ = 0;
    randomMove_.clear();
    progress_ = 1.0f;
    progressWidth_ = kProgressWidth;
    complete_ = false;
    failed_ = false;
}

std::optional<MovePresentation> LivenessChallenge::presentFirstMove() {
    std::lock_guard lock(mutex_);
    if (moveList_.empty()) return std::nullopt;
    randomMove_ = drawMove();
    // The counter rises before the entry is recorded, so after a reset the first key is, for
    // example, "04_1".
    ++antispoofingIter_;
    recordEntry(false);
    progress_ = 1.0f;
    return presentation();
}

LivenessChallenge::Step LivenessChallenge::movePassed() {
    std::lock_guard lock(mutex_);
    if (complete_) return Step::Complete;
    if (failed_) return Step::Failed;
    recordEntry(true);
    // Each pass lowers the checks still needed: with 2 configured, the first pass leaves 1 and the
    // second reaches 0 and completes.
    nbrAntispoofingChecks_ = lessOne(nbrAntispoofingChecks_);
    if (nbrAntispoofingChecks_ < 1) {
        complete_ = true;
        return Step::Complete;
    }
    // The move is removed before tryOtherMovement, so even a move listed twice is never drawn
    // again; its tries entry is still decremented there.
    removeEveryCopy(randomMove_);
    return tryOtherMovement();
}

LivenessChallenge::Step LivenessChallenge::moveTimedOut() {
    std::lock_guard lock(mutex_);
    if (complete_) return Step::Complete;
    if (failed_) return Step::Failed;
    return tryOtherMovement();
}

LivenessChallenge::Step LivenessChallenge::tryOtherMovement() {
    // operator[] inserts 0 for a move that has no entry in cheksParams_; that drops to -1 and the
    // move is removed at once, so an unconfigured move gets a single presentation.
    int& tries = cheksParams_[randomMove_];
    tries = lessOne(tries);
    if (tries <= 0) removeEveryCopy(randomMove_);
    // A move that timed out with tries left is presented again.
    if (!listHolds(randomMove_) && !moveList_.empty()) randomMove_ = drawMove();
    // Passed presentations count against the tolerated number too.
    if (antispoofingIter_ >= maxAttempt_ || moveList_.empty()) {
        // With maxAttempt_ at 3, once the third presentation ends antispoofingIter_ is 3, and the
        // challenge fails here even if tries remain.
        failed_ = true;
        return Step::Failed;
    }
    return Step::NextMove;
}

MovePresentation LivenessChallenge::presentNextMove() {
    std::lock_guard lock(mutex_);
    ++antispoofingIter_;
    recordEntry(false);
    progress_ = 1.0f;
    return presentation();
}

void LivenessChallenge::frameProcessed() {
    std::lock_guard lock(mutex_);
    // The bar never shows less than empty.
    progress_ = std::max(progress_ - progressWidth_, 0.0f);
}

float LivenessChallenge::progress() const {
    std::lock_guard lock(mutex_);
    return progress_;
}

bool LivenessChallenge::timedOut() const {
    std::lock_guard lock(mutex_);
    // Repeated float subtraction of 0.01 need not land exactly on 0, so a threshold decides rather
    // than equality.
    return progress_ <= kTimeOutThreshold;
}

std::string LivenessChallenge::randomMove() const {
    std::lock_guard lock(mutex_);
    return randomMove_;
}

std::optional<std::string> LivenessChallenge::currentMoveText() const {
    std::lock_guard lock(mutex_);
    return presentation().text;
}

std::string LivenessChallenge::msg_service() const {
    std::lock_guard lock(mutex_);
    return msg_service_;
}

std::vector<std::string> LivenessChallenge::moveList() const {
    std::lock_guard lock(mutex_);
    return moveList_;
}

std::map<std::string, int> LivenessChallenge::cheksParams() const {
    std::lock_guard lock(mutex_);
    return cheksParams_;
}

int LivenessChallenge::nbrAntispoofingChecks() const {
    std::lock_guard lock(mutex_);
    return nbrAntispoofingChecks_;
}

int LivenessChallenge::antispoofingIter() const {
    std::lock_guard lock(mutex_);
    return antispoofingIter_;
}

int LivenessChallenge::maxAttempt() const {
    std::lock_guard lock(mutex_);
    return maxAttempt_;
}

float LivenessChallenge::progressWidth() const {
    std::lock_guard lock(mutex_);
    return progressWidth_;
}

bool LivenessChallenge::isComplete() const {
    std::lock_guard lock(mutex_);
    return complete_;
}

bool LivenessChallenge::isFailed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

// std::erase drops every copy, so "03", listed twice in the default list, leaves entirely.
void LivenessChallenge::removeEveryCopy(const std::string& move) { std::erase(moveList_, move); }

bool LivenessChallenge::listHolds(const std::string& move) const {
    return std::find(moveList_.begin(), moveList_.end(), move) != moveList_.end();
}

std::string LivenessChallenge::drawMove() {
    // A code listed twice is twice as likely. An index out of range is folded back in.
    return moveList_[randomIndex_(moveList_.size()) % moveList_.size()];
}

MovePresentation LivenessChallenge::presentation() const {
    MovePresentation shown;
    shown.move = randomMove_;
    shown.number = antispoofingIter_;
    // A move without configured text leaves text empty, and a move without an animation keeps
    // gifName empty.
    if (const auto text = msg_move_.find(randomMove_); text != msg_move_.end()) shown.text = text->second;
    if (const auto gif = moveGifString.find(randomMove_); gif != moveGifString.end())
        shown.gifName = gif->second;
    return shown;
}

void LivenessChallenge::recordEntry(bool passed) const {
    if (!result_) return;
    // Only the move and the number form the key; a pass records true under the same key that its
    // presentation wrote as false.
    const MovePresentation current{randomMove_, antispoofingIter_, {}, {}};
    result_->setAntispoofingCheck(current.resultKey(), passed);
}

}  // namespace orvid
