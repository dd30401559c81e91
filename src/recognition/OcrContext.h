#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "orvid/FieldsInformation.h"
#include "recognition/IdentityOcrizer.h"
#include "recognition/OcrContextDelegate.h"
#include "recognition/ReaderChoice.h"
#include "recognition/checkerObject.h"
#include "recognition/ocrChecker.h"
#include "recognition/ocrizationManager.h"

namespace orvid {

// The state of one document scan: the sides and the country derived from the document type code,
// the reader of each side (installed in the manager), the merged fields of the finished sides and
// the two lists of frame checks, whose warnings go to the delegate.
//
// Set-up, side changes, per-frame checks and warnings come from different queues; the context's
// own state sits behind one mutex, and the delegate is called outside it.
class OcrContext {
public:
    // A check list in the order the check ids were given; an id appears once.
    using CheckList = std::vector<std::pair<std::string, ocrCheckerPtr>>;

    // Builds a side's reader from its choice (ReaderCatalog::makeReader for the system's own).
    using ReaderFactory = std::function<IdentityOcrizerPtr(const ReaderChoice&)>;

    explicit OcrContext(ReaderFactory readers = {});

    const std::shared_ptr<ocrizationManager> ocrManager;

    std::vector<std::string> handledDoc() const;  // side codes in reading order
    std::string currentDoc() const;               // the side whose reader is installed
    std::string docCountry() const;
    std::int64_t process_id() const;  // sides started: 1 once set up, 2 after the turn
    FieldsInformationPtr finalResult() const;
    CheckList checksList() const;           // run on every frame
    CheckList InProcessChecksList() const;  // run on read frames before they are accepted
    std::shared_ptr<OcrContextDelegate> delegate() const;
    void setDelegate(std::weak_ptr<OcrContextDelegate> delegate);

    // Reads the quota from the service configuration, derives sides and country, installs the
    // first side's reader.
    void createContext(const std::string& withDocuments);
    void createChecks(const std::vector<std::string>& with);
    void getCheckById(const std::string& idCheck);
    void switchDoc(const std::string& documentType);
    void processChecks(const checkerObject& checkValues);
    void InProcessChecks(const checkerObject& checkValues);
    // True when no in-process check sees its problem in the frame.
    bool valideInfoCheck(const checkerObject& checkO) const;
    // Warns with the first in-process check that fires; the others wait for the next call.
    void InProcessCheckWarning();
    // Warns with every frame check that fires.
    void checkWarning();
    // What settling a side came to.
    enum class SideEnd {
        nextSide,  // settled; another side is to be read
        complete,  // settled, and every side has been read
        refused,   // its number names another document than the sides before: read anew (refusal())
    };
    // Settles the current side into finalResult. The fields its readings did not agree on are left
    // out of it (fieldsLeftOut), and so are a value and the back's copy of it (the card number, the
    // validity date) that the two sides read differently by a misread letter or two. A back whose
    // number differs further from the front's is of another card: nothing of it is kept, its
    // readings are dropped, the side is read anew, and the delegate hears the front/back check's
    // warning with both numbers.
    SideEnd settleSide();
    // settleSide() == SideEnd::complete.
    bool didResultFound();
    // Why the current side was last refused ("the back's number \"AB123456\" differs from the
    // front's \"JA765432\""); "" when it never was. Emptied by createContext and flipDoc.
    std::string refusal() const;
    // The fields of the sides settled so far that were left out, their readings not agreeing, in
    // the order of the sides; emptied by createContext.
    std::vector<std::string> fieldsLeftOut() const;
    // Installs the next side's reader; past the last side it does nothing.
    void flipDoc();

    // Builds the readers of this context instead of the factory it was made with (a host's own
    // readers, test readers); an empty function restores that factory. Without any, setting up a
    // side throws std::logic_error.
    void setReaderFactory(ReaderFactory factory);
    // Side codes of a type code: its ASCII digits when fewer than three, else the first and last two.
    static std::vector<std::string> sidesOf(const std::string& documentType);
    // The country of a type code: its ASCII lower-case letters.
    static std::string countryOf(const std::string& documentType);
    // The most readings a side is asked for, whatever the service sets: ten agreeing readings
    // settle a field as well as more would, and a side filmed for a few seconds gives them.
    static constexpr std::int64_t kMostReadings = 10;

    // The readings per side in a service configuration: "maxProcessedDocs" given as a text of a
    // positive integer, at most kMostReadings, else 3.
    static std::int64_t quotaOf(const std::string& serviceConfiguration);

private:
    // A member's value taken under the lock. The members stay behind one mutex rather than one
    // each: set-up, side turns and result merges change several of them together.
    template <class T>
    T copyOf(const T& member) const {
        std::lock_guard lock(mutex_);
        return member;
    }
    static std::vector<std::string> firingMessages(CheckList& list, bool firstOnly);
    void warn(const std::vector<std::string>& messages) const;
    // Leaves out a value and the back's copy of it when the two sides read them differently.
    // Called under the lock.
    void leaveOutDisagreeingCopies(FieldsInformation& result);
    // The front's and the back's numbers when the sides merged are of two cards (the numbers
    // differ beyond a misread); nothing otherwise.
    struct NumberPair {
        std::string front, back;
    };
    static std::optional<NumberPair> numbersOfTwoCards(const FieldsInformation& merged);

    mutable std::mutex mutex_;
    std::vector<std::string> handledDoc_;
    std::string currentDoc_;
    std::string docCountry_;
    std::int64_t process_id_ = 0;
    FieldsInformationPtr finalResult_;
    std::vector<std::string> fieldsLeftOut_;
    std::string refusal_;
    CheckList checksList_;
    CheckList InProcessChecksList_;
    std::weak_ptr<OcrContextDelegate> delegate_;
    const ReaderFactory givenReaders_;
    ReaderFactory readerFactory_;
};

}  // namespace orvid
