#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "orvid/OrvIdFaceRecResult.h"
#include "selfie/MovePresentation.h"
#include "selfie/SelfieSessionSetup.h"

namespace orvid {

// The bookkeeping of the selfie screen's move challenge: which move is presented, how many tries
// each move has left, how many moves must still pass, how many presentations are tolerated, the
// countdown of the move on screen and the result entries. The screen tells it what happened
// (a move passed, a move timed out, a frame was processed) and shows and speaks what it answers.
//
// A session: reset (set-up), presentFirstMove (view load), then for each presentation either
// movePassed or, once timedOut, moveTimedOut; a NextMove answer is followed by presentNextMove
// (on the main queue, after the state machine's reset), Failed ends the challenge, Complete starts
// the face matching. Every call takes the model's lock, so the capture queue's decisions and the
// main queue's countdown and presentations may come from different threads.
class LivenessChallenge {
public:
    // Draws an index uniformly in [0, count); count is at least 1.
    using RandomIndex = std::function<std::size_t(std::size_t count)>;
    // A Mersenne twister seeded from the system's random device.
    static RandomIndex systemRandom();

    enum class Step { NextMove, Failed, Complete };

    // The countdown bar runs from 1 and the move times out at or below this (single precision).
    static constexpr float kTimeOutThreshold = 0.0001f;
    // What a processed frame takes off the bar: before the first set-up, and after any.
    static constexpr float kProgressWidthBeforeSetup = 0.025f;
    static constexpr float kProgressWidth = 0.01f;

    explicit LivenessChallenge(RandomIndex randomIndex = systemRandom());
    LivenessChallenge(const LivenessChallenge&) = delete;
    LivenessChallenge& operator=(const LivenessChallenge&) = delete;

    // Starts a session from its set-up. `result` (may be null) receives one antispoofingCheck
    // entry per presentation. The service text and the texts of moves no longer configured are
    // kept when the new set-up has none.
    void reset(const SelfieSessionSetup& setup, std::shared_ptr<OrvIdFaceRecResult> result);

    // Draws the session's first move, each copy in the list equally likely, numbers it 1 (after a
    // reset), records its entry as false and fills the bar. Nothing when no move is configured:
    // the challenge cannot start and the screen reports the failure.
    std::optional<MovePresentation> presentFirstMove();
    // The move on screen was done: its entry becomes true. Complete when no more moves must pass;
    // otherwise the move leaves the list for good and the next move is chosen as after a time-out
    // (the passed move's try is spent too). Once complete, every further call answers Complete
    // and changes nothing.
    Step movePassed();
    // The move on screen ran out of time: it spends one try, leaves the list without tries, and a
    // move that left is replaced by one drawn from the list. Failed when the tolerated number of
    // presentations is used up (passed ones included) or no move is left to draw.
    Step moveTimedOut();
    // Presents the move chosen by the last NextMove answer under the next number, records its
    // entry as false and fills the bar again.
    MovePresentation presentNextMove();

    // A frame was processed (whatever its outcome): the bar loses the progress width.
    void frameProcessed();
    // The bar's value, from 1 down to 0.
    float progress() const;
    bool timedOut() const;

    // The move on screen ("" before the first presentation) and its instruction text.
    std::string randomMove() const;
    std::optional<std::string> currentMoveText() const;
    // The general instruction shown while no single face is well placed.
    std::string msg_service() const;
    std::vector<std::string> moveList() const;
    std::map<std::string, int> cheksParams() const;
    int nbrAntispoofingChecks() const;
    int antispoofingIter() const;
    int maxAttempt() const;
    float progressWidth() const;
    bool isComplete() const;
    bool isFailed() const;

private:
    Step tryOtherMovement();
    void removeEveryCopy(const std::string& move);
    bool listHolds(const std::string& move) const;
    std::string drawMove();
    MovePresentation presentation() const;
    void recordEntry(bool passed) const;

    mutable std::mutex mutex_;
    RandomIndex randomIndex_;
    std::shared_ptr<OrvIdFaceRecResult> result_;
    std::string randomMove_;
    // The screen's moves before any set-up.
    std::vector<std::string> moveList_{"05", "04", "03", "03", "02"};
    std::map<std::string, int> cheksParams_;
    std::map<std::string, std::string> msg_move_;
    std::string msg_service_;
    int nbrAntispoofingChecks_ = SelfieSessionSetup::kDefaultNumberOfChecks;
    int antispoofingIter_ = 0;
    int maxAttempt_ = SelfieSessionSetup::kDefaultToleratedChecks;
    float progress_ = 1.0f;
    float progressWidth_ = kProgressWidthBeforeSetup;
    bool complete_ = false;
    bool failed_ = false;
};

}  // namespace orvid
