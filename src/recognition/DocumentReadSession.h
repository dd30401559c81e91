#pragma once
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "orvid/OrvIdDocAnalysisResult.h"
#include "platform/image/Image.h"
#include "recognition/OcrContext.h"

namespace orvid {

// The document screen's road without a screen: sets a scan up for a document type, takes frames
// one at a time on the calling thread (which pumps the main queue while the reader works), feeds
// the checks, keeps the candidate readings, and turns to the next side or finishes as the screen
// does. No face detector runs: every read frame of a side with a photo counts as showing it.
class DocumentReadSession {
public:
    struct Options {
        std::string documentType;
        std::string language = "eng";
        // The checks to run; by default the service's active checks from the parameter store.
        std::optional<std::vector<std::string>> activeChecks;
        // How long a frame may take to be read before the session gives up.
        std::chrono::milliseconds frameTimeout{std::chrono::seconds(60)};
        // Builds the side's readers: ReaderCatalog::makeReader for the system's own, else a host's
        // or a test's. Required: the session cannot set a side up without it.
        OcrContext::ReaderFactory readerFactory;
    };

    enum class FrameOutcome {
        finished,    // the document was already complete: the frame was not taken
        noDocument,  // the reader found no sign of its document
        detected,    // seen, not read well enough
        read,        // read, but a check rejected it
        accepted,    // read and kept as a candidate reading
        outOfTime,   // the recognizer ran out of its time on the frame: not read, the next may be
        stalled,     // the reader did not answer in time; the session takes no more frames
    };

    // What became of the frames of one side.
    struct SideReport {
        std::string side;
        int framesOffered = 0;
        int framesDetected = 0;
        int framesRead = 0;
        int readingsAccepted = 0;               // kept for the side's document now
        int framesOutOfTime = 0;                // offered, but not read: the recognizer ran out of time
        int framesWithTwoDocuments = 0;         // showing two documents: not read
        int readingsSetAside = 0;               // of another document than the side's readings
        int startsOver = 0;                     // on another document shown in the side's place
        std::string refusal;                    // why the side was last refused at its end
        std::map<std::string, int> rejectedBy;  // in-process check id to the frames it rejected
        // In-process check id to what it found on the last frame it rejected ("the back's number
        // ... differs from the front's ...").
        std::map<std::string, std::string> lastRejection;
        bool complete = false;
        bool stalled = false;
        // Why the side is not complete, in words ("" when it is).
        std::string failure(std::int64_t quota) const;
    };

    // The sides of a type code that no reader serves: such a side can never be read.
    static std::vector<std::string> sidesWithoutReader(const std::string& documentType);

    explicit DocumentReadSession(Options options);
    ~DocumentReadSession();
    DocumentReadSession(const DocumentReadSession&) = delete;
    DocumentReadSession& operator=(const DocumentReadSession&) = delete;

    // Reads one frame with the current side's reader; ends the side when it is complete.
    FrameOutcome offerFrame(const Image& frame);
    // No more frames will come for the current side (its file ended): when it holds the quota's
    // readings and its photo was seen, it ends on what its readings agree on, the rest left out,
    // as when its budget is spent. True when the side ended (not refused).
    bool endOfInput();

    bool finished() const { return finished_; }
    bool stalled() const { return stalled_; }
    std::vector<std::string> sides() const { return context_.handledDoc(); }
    std::string currentSide() const { return context_.currentDoc(); }
    // Index of the side being read (0 for the first); the number of sides once finished.
    std::size_t currentSideIndex() const;
    std::int64_t quota() const { return context_.ocrManager->maxAttempt.load(); }
    std::vector<std::string> activeChecks() const { return checks_; }
    // One report per side started.
    std::vector<SideReport> reports() const;
    // The warnings of the checks, in the order they were raised.
    std::vector<std::string> warnings() const;
    // The fields left out of the result so far, their readings not agreeing.
    std::vector<std::string> fieldsLeftOut() const { return context_.fieldsLeftOut(); }
    // The document result: type, side images as they were cut; the fields once finished.
    std::shared_ptr<OrvIdDocAnalysisResult> result() const { return result_; }
    const OcrContext& context() const { return context_; }

private:
    class WarningCollector;

    void handleFrame(const Image& frame, bool readable, bool detected, const FieldsInformationPtr& fields);
    void storeSideImage(const Image& frame, bool valid);
    void endSideIfComplete();
    // False when the side was refused and is read anew.
    bool endSide();
    void noteRejections(const checkerObject& check);
    ocrizationManager::Keeping keepReading(const FieldsInformationPtr& fields);
    void forgetSideImages();

    Options options_;
    OcrContext context_;
    std::shared_ptr<WarningCollector> warnings_;
    std::shared_ptr<OrvIdDocAnalysisResult> result_;
    std::vector<std::string> checks_;
    std::vector<SideReport> reports_;
    bool isDocFaceDetected_ = false;
    std::int64_t imageId_ = 0;
    bool finished_ = false;
    bool stalled_ = false;
    bool lastFrameAccepted_ = false;
};

}  // namespace orvid
