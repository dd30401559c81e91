#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "orvid/FieldsInformation.h"
#include "platform/image/Image.h"
#include "recognition/FieldConsensus.h"
#include "recognition/IdentityOcrizer.h"

namespace orvid {

// Reads one document side from repeated frames through the reader installed for it: one frame at
// a time, each reported as readable and/or detected with its fields; keeps the readings the caller
// accepts until the quota is reached and they agree on every field (or the side's budget is
// spent), then settles every field by agreement among them.
//
// The readings kept are of one document (DocumentIdentity): a reading of another one is set aside,
// never settled with them; once enough readings in a row agree on that other document, the side
// starts over on it with them (the document was changed in front of the camera).
//
// Frames come from a processing queue, completions and accepted readings from the main queue, the
// quota test and side changes from the camera queue: the gate is atomic and the readings, the
// installed reader and the settled fields sit behind a mutex. A manager held by a shared_ptr may
// be released with a frame in flight: the late completion is then dropped.
class ocrizationManager : public std::enable_shared_from_this<ocrizationManager> {
public:
    // readable (estimate above the reader's threshold), detected (estimate above 0), the fields
    using FrameCompletion = std::function<void(bool, bool, FieldsInformationPtr)>;

    // What became of an accepted reading.
    enum class Keeping {
        kept,         // of the side's document
        setAside,     // of another document: not kept
        startedOver,  // the readings kept so far are dropped for this one's document
    };

    explicit ocrizationManager(std::int64_t searchCount);

    std::atomic<std::int64_t> maxAttempt;              // readings wanted per side
    std::atomic<std::int64_t> estimationThreshold{0};  // copied from the installed reader
    std::atomic<bool> isFaceNotIn{false};              // the side carries no face photo
    std::atomic<bool> canI{true};                      // the frame gate: false while a frame is read

    IdentityOcrizerPtr ocrizerEngine() const;
    std::vector<FieldsInformationPtr> condidatResult() const;  // the accepted maps themselves
    std::int64_t stepCounter() const;
    FieldsInformationPtr validInfo() const;

    // Flushes, then installs the reader, copies its face flag, builds its model, copies its threshold.
    void configureEngine(IdentityOcrizerPtr engine);
    // Resets the installed reader (which gives up its recognizer), the readings and the consensus,
    // and opens the gate.
    void flush();
    std::int64_t getOcrizationstatus() const;
    // Reads one frame. While another frame is being read the frame is dropped and the completion
    // is never called; otherwise it is called once, where the reader completes, unless the
    // manager was flushed (or given another reader) meanwhile: a frame of a side or scan that has
    // ended is not reported and does not touch the gate.
    void imageDidReady(const Image& image, FrameCompletion completion);
    Keeping addResult(FieldsInformationPtr docExtraction);
    // Drops the readings (kept and set aside) and what they settled, the reader and the gate left
    // as they are: the side is read anew.
    void startOver();
    bool maxAttemptsExceeded() const;
    // The latest accepted reading; an empty map when there is none.
    FieldsInformationPtr getLastEstimation() const;
    // Writes into validInfo the fields the kept readings agree on (FieldConsensus), the side's
    // reading being over: the last line a field printed over several lines reaches is its end.
    // The fields read differently are left out (fieldsInDoubt). Without readings it leaves
    // validInfo as it is.
    void inferValidInfo();
    // The fields the last inferValidInfo left out, read differently on the readings.
    std::vector<std::string> fieldsInDoubt() const;

    // Whether the side may end: the quota's readings are kept and either they agree on every field
    // or the side's budget is spent: 4 times the quota's readings kept, or 8 times the quota's
    // frames read since the quota was reached (the document turned or gone from view).
    bool isSideSettled() const;
    // The readings a side keeps at most, and the frames it reads at most once its quota is kept.
    std::int64_t readingBudget() const;
    std::int64_t frameBudget() const;

private:
    std::int64_t quota() const;
    // Keeps the reading, sets it aside or starts the side over with it. Called under the lock.
    Keeping place(FieldsInformationPtr reading);
    bool namesAnotherDocument(const FieldsInformation& reading) const;
    void dropReadings();
    // FieldConsensus's rules for this side's quota.
    FieldConsensus::Rules consensusRules() const;

    mutable std::mutex mutex_;
    std::atomic<std::uint64_t> generation_{0};  // counts flushes
    IdentityOcrizerPtr ocrizerEngine_;
    std::vector<FieldsInformationPtr> condidatResult_;
    std::vector<FieldsInformationPtr> otherDocument_;  // the latest readings of another document
    FieldsInformationPtr validInfo_;
    std::vector<std::string> fieldsInDoubt_;
    bool readingsAgree_ = false;         // on every field, as of the last accepted reading
    std::int64_t framesAfterQuota_ = 0;  // frames read since the quota was reached
};

}  // namespace orvid
