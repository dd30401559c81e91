/*
 * Drives the reading of one document, side by side, from frames the caller offers one at a time.
 * The constructor sets the shared session's type and language, builds the context and its checks,
 * and opens a report for the first side. offerFrame hands each frame to the reader and runs the
 * main queue until the reader answers or the timeout passes. handleFrame then runs the checks and
 * either keeps the reading or notes why it was rejected. Once a side settles, endSide either flips
 * to the next side with fresh checks and a new report, or stores the fields and finishes. Each
 * report counts what its frames did, so failure() can explain an unread side.
 */
#include "recognition/DocumentReadSession.h"

#include "core/OrvIdSession.h"
#include "core/orvIdParams.h"
#include "platform/queue/MainQueue.h"
#include "recognition/checkFrontBack.h"
#include "recognition/orvOcrEngine.h"

namespace orvid {

namespace {

// The plural is a plain added s: counted(1, "frame") gives "1 frame", counted(3, "time") gives "3
// times".
std::string counted(int count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string frames(int count) { return counted(count, "frame"); }

DocumentReadSession::SideReport reportFor(const std::string& side) {
    DocumentReadSession::SideReport report;
    report.side = side;
    return report;
}

std::string inProcessCheckName(const std::string& id) {
    if (id == "04") return "the back does not match the front";
    if (id == "06") return "the document has expired";
    return "check " + id;
}

// What a check found on a frame it rejected, with the values it compared where it has some.
std::string rejectionOf(const std::string& id, const ocrChecker& check, const checkerObject& frame) {
    // Only a front-back check can name the values that differ. Any other check, or a front-back
    // check with no difference to give, falls back to the check's name.
    const auto* frontBack = dynamic_cast<const checkFrontBack*>(&check);
    const auto difference = frontBack ? frontBack->differenceOn(frame) : std::nullopt;
    return difference ? *difference : inProcessCheckName(id);
}

}  // namespace

// Warnings may be raised on the reader's thread while warnings() is called from another, so both
// go through the mutex. all() returns a copy.
class DocumentReadSession::WarningCollector : public OcrContextDelegate {
public:
    void showCheckWarning(const std::string& with) override {
        std::lock_guard lock(mutex_);
        warnings_.push_back(with);
    }
    std::vector<std::string> all() const {
        std::lock_guard lock(mutex_);
        return warnings_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> warnings_;
};

std::string DocumentReadSession::SideReport::failure(std::int64_t quota) const {
    if (complete) return "";
    if (stalled) return "the reader did not answer in time";
    if (framesOffered == 0) return "no frame was given for it";
    const std::string outOfTime = framesOutOfTime ? frames(framesOutOfTime) + " ran out of time" : "";
    // What the frames read to the end told; those that ran out of time tell nothing.
    const int framesLooked = framesOffered - framesOutOfTime;
    // Every frame ran out of time, so that is all there is to say.
    if (framesLooked == 0) return outOfTime;
    std::string text = refusal.empty() ? "" : refusal + "; ";
    if (framesDetected == 0) {
        // Example: 10 frames offered, 2 out of time and 5 detected, none read. framesLooked is 8,
        // and the text reads "the document was seen in 5 of 8 frames but never read well enough; 2
        // frames ran out of time".
        text += framesWithTwoDocuments == 0
                    ? "no sign of the document was found in " + frames(framesLooked)
                    : "two documents were seen in " + std::to_string(framesWithTwoDocuments) + " of " +
                          frames(framesLooked);
    } else if (framesRead == 0) {
        text += "the document was seen in " + std::to_string(framesDetected) + " of " + frames(framesLooked) +
                " but never read well enough";
    } else {
        text += "it was read in " + std::to_string(framesRead) + " of " + frames(framesLooked) + " and " +
                std::to_string(readingsAccepted) + " of the " + std::to_string(quota) +
                " readings needed were kept";
        // Each check that rejected frames is listed with the last difference it reported, or its
        // name if it reported none.
        for (const auto& [id, count] : rejectedBy) {
            const auto found = lastRejection.find(id);
            text += "; " + frames(count) + " rejected because " +
                    (found != lastRejection.end() ? found->second : inProcessCheckName(id));
        }
        if (readingsSetAside > 0)
            text += "; " + counted(readingsSetAside, "reading") + " of another document set aside";
        if (startsOver > 0) text += "; started over " + counted(startsOver, "time") + " on another document";
    }
    // Only added when frames were detected, because the undetected branch above already names the
    // two documents.
    if (framesDetected > 0 && framesWithTwoDocuments > 0)
        text += "; two documents were seen in " + frames(framesWithTwoDocuments);
    return outOfTime.empty() ? text : text + "; " + outOfTime;
}

// Lists the sides of the type for which no reader can be chosen in its country.
std::vector<std::string> DocumentReadSession::sidesWithoutReader(const std::string& documentType) {
    std::vector<std::string> missing;
    const std::string country = OcrContext::countryOf(documentType);
    for (const std::string& side : OcrContext::sidesOf(documentType))
        if (ReaderChoice::forSide(country, side).kind == ReaderChoice::Kind::none) missing.push_back(side);
    return missing;
}

DocumentReadSession::DocumentReadSession(Options options)
    : options_(std::move(options)),
      warnings_(std::make_shared<WarningCollector>()),
      result_(std::make_shared<OrvIdDocAnalysisResult>()) {
    const std::string& type = options_.documentType;
    // These go into the process-wide session, not into this object, so they hold for whatever
    // reads next.
    OrvIdSession::shared().SelectedDcouments.set(type);
    OrvIdSession::shared().appLanguage.set(options_.language);
    result_->setDocumentType(type);
    context_.setDelegate(warnings_);
    if (options_.readerFactory) context_.setReaderFactory(options_.readerFactory);

    // Clears whatever the manager holds before the context is built for this type.
    context_.ocrManager->flush();
    context_.createContext(type);
    // Starts true for a side without a photo. A side with a photo stays false until storeSideImage
    // keeps one of its images, and no side ends before then.
    isDocFaceDetected_ = context_.ocrManager->isFaceNotIn;
    // Checks passed in the options take the place of those configured for the type.
    checks_ =
        options_.activeChecks ? *options_.activeChecks : orvIdParams::shared().getActiveChecks("01", type);
    context_.createChecks(checks_);
    reports_.push_back(reportFor(context_.currentDoc()));
}

DocumentReadSession::~DocumentReadSession() = default;

std::size_t DocumentReadSession::currentSideIndex() const {
    // Once finished, the index points one past the last report.
    return finished_ ? reports_.size() : reports_.size() - 1;
}

std::vector<DocumentReadSession::SideReport> DocumentReadSession::reports() const { return reports_; }

std::vector<std::string> DocumentReadSession::warnings() const { return warnings_->all(); }

DocumentReadSession::FrameOutcome DocumentReadSession::offerFrame(const Image& frame) {
    if (finished_) return FrameOutcome::finished;
    if (stalled_) return FrameOutcome::stalled;
    // The count rises before the reader runs, so a frame that stalls or runs out of time still
    // counts as offered.
    reports_.back().framesOffered++;
    // The recognizer of the side's reader tells whether it ran out of time on the frame.
    const std::shared_ptr<orvOcrEngine> recognizer = context_.ocrManager->ocrizerEngine()->ocrEngine;
    // The count is taken before the frame and compared afterwards, because the callback does not
    // say whether time ran out.
    const std::uint64_t outOfTimeBefore = recognizer ? recognizer->recognitionsOutOfTime() : 0;

    // Shared with the callback, which may still run after a stalled return. Its mutex orders the
    // callback's writes against the reads here.
    struct Pending {
        std::mutex mutex;
        bool done = false;
        bool readable = false;
        bool detected = false;
        FieldsInformationPtr fields;
    };
    auto pending = std::make_shared<Pending>();
    context_.ocrManager->imageDidReady(frame,
                                       [pending](bool readable, bool detected, FieldsInformationPtr fields) {
                                           std::lock_guard lock(pending->mutex);
                                           pending->done = true;
                                           pending->readable = readable;
                                           pending->detected = detected;
                                           pending->fields = std::move(fields);
                                       });
    auto isDone = [pending] {
        std::lock_guard lock(pending->mutex);
        return pending->done;
    };
    // The reader completes on the main queue, which this thread runs meanwhile.
    if (!isDone()) dispatch::MainQueue::shared().runUntil(isDone, options_.frameTimeout);
    if (!isDone()) {
        // Stalling is final: every later offer returns stalled straight away, and endOfInput
        // refuses to end the side.
        stalled_ = true;
        reports_.back().stalled = true;
        return FrameOutcome::stalled;
    }
    // A frame not read tells nothing of the document: the checks do not hear of it.
    if (recognizer && recognizer->recognitionsOutOfTime() != outOfTimeBefore) {
        reports_.back().framesOutOfTime++;
        return FrameOutcome::outOfTime;
    }

    FrameOutcome outcome;
    {
        std::lock_guard lock(pending->mutex);
        // A reader that gives no fields is checked with an empty set instead.
        const auto fields = pending->fields ? pending->fields : std::make_shared<FieldsInformation>();
        handleFrame(frame, pending->readable, pending->detected, fields);
        outcome = !pending->detected   ? FrameOutcome::noDocument
                  : !pending->readable ? FrameOutcome::detected
                                       : FrameOutcome::read;
    }
    // keepReading sets lastFrameAccepted_ while handleFrame runs, which upgrades a read frame to
    // accepted.
    if (outcome == FrameOutcome::read && lastFrameAccepted_) outcome = FrameOutcome::accepted;
    endSideIfComplete();
    return outcome;
}

void DocumentReadSession::handleFrame(const Image& frame, bool readable, bool detected,
                                      const FieldsInformationPtr& fields) {
    SideReport& report = reports_.back();
    auto& manager = *context_.ocrManager;
    // Reset first, so a frame that is not kept never reports the previous frame's acceptance.
    lastFrameAccepted_ = false;

    checkerObject check;
    check.isDocDetected = detected;
    check.isOcr = readable;
    check.isFaceEmpty = false;
    check.isFaceDoc = !manager.isFaceNotIn;
    check.infoFields = fields;
    // Checks see the result gathered so far along with this frame's fields.
    check.docResult = context_.finalResult();
    context_.processChecks(check);

    if (detected) report.framesDetected++;
    // Counted even for frames where the document was not detected, so failure() can name it as the
    // cause.
    if (context_.ocrManager->ocrizerEngine()->twoDocumentsSeen) report.framesWithTwoDocuments++;
    if (detected && readable) {
        report.framesRead++;
        context_.InProcessChecks(check);
        const bool valid = context_.valideInfoCheck(check);
        // An invalid frame stays kept for the image rule below. Only a reading set aside as
        // another document's skips the image.
        auto keeping = ocrizationManager::Keeping::kept;
        if (valid) keeping = keepReading(fields);
        else noteRejections(check);
        // A frame of another document than the side's leaves the side's images alone.
        if (keeping != ocrizationManager::Keeping::setAside) storeSideImage(frame, valid);
    }
    context_.InProcessCheckWarning();
    context_.checkWarning();
}

ocrizationManager::Keeping DocumentReadSession::keepReading(const FieldsInformationPtr& fields) {
    SideReport& report = reports_.back();
    // The manager decides whether the reading belongs to the side's document, belongs to another
    // document, or starts the side over.
    const auto keeping = context_.ocrManager->addResult(fields);
    if (keeping == ocrizationManager::Keeping::setAside) {
        report.readingsSetAside++;
        return keeping;
    }
    if (keeping == ocrizationManager::Keeping::startedOver) {
        report.startsOver++;
        forgetSideImages();
    }
    // Taken from the manager's step counter rather than incremented, so a start over drops the
    // count back with it.
    report.readingsAccepted = static_cast<int>(context_.ocrManager->stepCounter());
    lastFrameAccepted_ = true;
    return keeping;
}

// The side is read anew: the images of the document shown before are not this one's.
void DocumentReadSession::forgetSideImages() {
    // The image map is copied, the side's list is emptied, and the map is set back.
    auto images = result_->documentImages();
    images[context_.currentDoc()].clear();
    result_->setDocumentImages(std::move(images));
    imageId_ = 0;
    // After a start over, a side with a photo must see it again before it can end.
    isDocFaceDetected_ = context_.ocrManager->isFaceNotIn;
}

void DocumentReadSession::noteRejections(const checkerObject& check) {
    SideReport& report = reports_.back();
    for (const auto& [id, inProcess] : context_.InProcessChecksList()) {
        // A check whose isValid answers true for the frame is counted as one that rejected it.
        if (!inProcess->isValid(check)) continue;
        report.rejectedBy[id]++;
        report.lastRejection[id] = rejectionOf(id, *inProcess, check);
    }
}

void DocumentReadSession::storeSideImage(const Image& frame, bool valid) {
    const bool sideHasPhoto = !context_.ocrManager->isFaceNotIn;
    const std::int64_t side = context_.process_id();
    // A side with a photo keeps the image of every read frame (the photo counts as seen); a side
    // without one keeps the image of its first accepted reading.
    if (!sideHasPhoto && (!valid || imageId_ == side)) return;
    const Image crop = context_.ocrManager->ocrizerEngine()->crop(frame);
    if (!crop.empty()) result_->pushDocumentImages(context_.currentDoc(), crop);
    if (sideHasPhoto) isDocFaceDetected_ = true;
    if (valid) imageId_ = side;
}

void DocumentReadSession::endSideIfComplete() {
    // A side ends only once the manager has settled it and, for a side with a photo, an image has
    // been kept.
    if (!context_.ocrManager->isSideSettled() || !isDocFaceDetected_) return;
    endSide();
}

bool DocumentReadSession::endOfInput() {
    // Lets the caller close a side when input runs out, but only after the manager has used up its
    // attempts.
    if (finished_ || stalled_ || !context_.ocrManager->maxAttemptsExceeded() || !isDocFaceDetected_)
        return false;
    return endSide();
}

bool DocumentReadSession::endSide() {
    const OcrContext::SideEnd end = context_.settleSide();
    if (end == OcrContext::SideEnd::refused) {
        SideReport& report = reports_.back();
        // A refused side keeps going: its count and images are cleared, and the refusal leads
        // failure()'s text.
        report.refusal = context_.refusal();
        report.readingsAccepted = 0;
        forgetSideImages();
        return false;
    }
    reports_.back().complete = true;
    // Complete means no side is left. Otherwise the next side is opened below.
    if (end == OcrContext::SideEnd::complete) {
        finished_ = true;
        result_->pushDocumentFields(*context_.finalResult());
        context_.ocrManager->flush();
        return true;
    }
    context_.flipDoc();
    isDocFaceDetected_ = context_.ocrManager->isFaceNotIn;
    // Each side gets its checks rebuilt from the same list after the flip.
    context_.createChecks(checks_);
    reports_.push_back(reportFor(context_.currentDoc()));
    return true;
}

}  // namespace orvid
