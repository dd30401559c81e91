/*
 * Holds the state of one document scan behind one mutex: the sides a type code splits into, the
 * side being read, the checks that judge frames and readings, and the result merged from the
 * settled sides. createContext sets the quota and sides and builds the first side's reader through
 * switchDoc; flipDoc moves to the next side and counts it in process_id_. settleSide merges a
 * side's settled fields into a new final result, or refuses the side when the two sides give
 * different card numbers and has the manager start it over. Checks are built, readers made and
 * warnings sent with the lock released.
 */
#include "recognition/OcrContext.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <stdexcept>

#include "core/dataUtils.h"
#include "core/orvIdParams.h"
#include "platform/base/Unicode.h"
#include "recognition/DocumentIdentity.h"
#include "recognition/checkDocumentDetection.h"
#include "recognition/checkFacePresence.h"
#include "recognition/checkFrontBack.h"
#include "recognition/checkLightEffect.h"
#include "recognition/checkValidityDate.h"

namespace orvid {

namespace {

// Readings a side needs when the service configuration gives no usable count.
constexpr std::int64_t kDefaultQuota = 3;

// Leading white space, an optional sign, then the decimal digits that follow; 0 without digits.
// Saturates instead of overflowing.
std::int64_t leadingInteger(const std::string& text) {
    // Example: " 12abc" gives 12, "-" gives 0, "abc" gives 0, and twenty nines give the int64
    // maximum.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max();
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Tested before multiplying: value * 10 + digit would pass the maximum exactly when value
        // exceeds (limit - digit) / 10; a negative text saturates to the minimum instead.
        if (value > (limit - digit) / 10) return negative ? std::numeric_limits<std::int64_t>::min() : limit;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

// A repeated id replaces its check in place and keeps its first position; a new id goes last, so
// the list keeps the order the checks were asked for.
void putCheck(OcrContext::CheckList& list, const std::string& id, ocrCheckerPtr check) {
    for (auto& entry : list) {
        if (entry.first == id) {
            entry.second = std::move(check);
            return;
        }
    }
    list.emplace_back(id, std::move(check));
}

}  // namespace

// givenReaders_ is kept apart from readerFactory_ so that setReaderFactory with an empty factory
// can fall back to the one given here.
OcrContext::OcrContext(ReaderFactory readers)
    : ocrManager(std::make_shared<ocrizationManager>(kDefaultQuota)),
      finalResult_(std::make_shared<FieldsInformation>()),
      givenReaders_(std::move(readers)),
      readerFactory_(givenReaders_) {}

std::vector<std::string> OcrContext::handledDoc() const { return copyOf(handledDoc_); }

std::string OcrContext::currentDoc() const { return copyOf(currentDoc_); }

std::string OcrContext::docCountry() const { return copyOf(docCountry_); }

std::int64_t OcrContext::process_id() const { return copyOf(process_id_); }

FieldsInformationPtr OcrContext::finalResult() const { return copyOf(finalResult_); }

OcrContext::CheckList OcrContext::checksList() const { return copyOf(checksList_); }

OcrContext::CheckList OcrContext::InProcessChecksList() const { return copyOf(InProcessChecksList_); }

std::shared_ptr<OcrContextDelegate> OcrContext::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void OcrContext::setDelegate(std::weak_ptr<OcrContextDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

// Example: "ma0102" gives digits 0102, so sides 01 and 02; "ma01" gives the single side 01; a code
// without digits gives one empty side, so the list is never empty, which the sides.front() in
// createContext relies on.
std::vector<std::string> OcrContext::sidesOf(const std::string& documentType) {
    std::string digits;
    for (char c : documentType)
        if (c >= '0' && c <= '9') digits += c;
    if (digits.size() < 3) return {digits};
    return {digits.substr(0, 2), digits.substr(digits.size() - 2)};
}

// Only lowercase ASCII letters are kept: "MA01" gives an empty country.
std::string OcrContext::countryOf(const std::string& documentType) {
    std::string letters;
    for (char c : documentType)
        if (c >= 'a' && c <= 'z') letters += c;
    return letters;
}

// Example: maxProcessedDocs "5" gives 5; "0", "-2", a missing key or a JSON number rather than a
// string give 3; a count above kMostReadings is cut to it.
std::int64_t OcrContext::quotaOf(const std::string& serviceConfiguration) {
    const nlohmann::json configuration = dataUtils::shared().string2json(serviceConfiguration);
    std::int64_t quota = kDefaultQuota;
    auto it = configuration.find("maxProcessedDocs");
    if (it != configuration.end() && it->is_string()) quota = leadingInteger(it->get<std::string>());
    if (quota < 1) return kDefaultQuota;
    return std::min(quota, kMostReadings);
}

// process_id_ is set to 1 only after switchDoc, which throws without a factory, so a failed setup
// leaves the side count as it was.
void OcrContext::createContext(const std::string& withDocuments) {
    ocrManager->maxAttempt = quotaOf(orvIdParams::shared().getServiceConfig("01", withDocuments));
    std::vector<std::string> sides = sidesOf(withDocuments);
    {
        std::lock_guard lock(mutex_);
        finalResult_ = std::make_shared<FieldsInformation>();
        fieldsLeftOut_.clear();
        refusal_.clear();
        handledDoc_ = sides;
        docCountry_ = countryOf(withDocuments);
    }
    switchDoc(sides.front());
    std::lock_guard lock(mutex_);
    process_id_ = 1;
}

// Both lists are emptied first, then each id is built in the given order; a repeated id replaces
// its earlier check.
void OcrContext::createChecks(const std::vector<std::string>& with) {
    {
        std::lock_guard lock(mutex_);
        checksList_.clear();
        InProcessChecksList_.clear();
    }
    for (const std::string& id : with) getCheckById(id);
}

// Ids 04 and 06 go to the in-process list, whose checks judge a reading; the other known ids judge
// frames, and an unknown id gets a plain ocrChecker.
void OcrContext::getCheckById(const std::string& idCheck) {
    // Built outside the lock: a check reads its warning text from the parameter store.
    ocrCheckerPtr check;
    bool inProcess = false;
    if (idCheck == "11") {
        check = std::make_shared<checkDocumentDetection>(8);
    } else if (idCheck == "13") {
        check = std::make_shared<checkLightEffect>(8);
    } else if (idCheck == "01") {
        check = std::make_shared<checkFacePresence>(6);
    } else if (idCheck == "04") {
        check = std::make_shared<checkFrontBack>(3);
        inProcess = true;
    } else if (idCheck == "06") {
        check = std::make_shared<checkValidityDate>(3);
        inProcess = true;
    } else {
        check = std::make_shared<ocrChecker>();
    }
    std::lock_guard lock(mutex_);
    putCheck(inProcess ? InProcessChecksList_ : checksList_, idCheck, std::move(check));
}

// An empty factory falls back to the one given at construction.
void OcrContext::setReaderFactory(ReaderFactory factory) {
    std::lock_guard lock(mutex_);
    readerFactory_ = factory ? std::move(factory) : givenReaders_;
}

// The country and factory are copied under the lock and the factory is called after it is
// released, so the lock is never held while a reader is built.
void OcrContext::switchDoc(const std::string& documentType) {
    std::string country;
    ReaderFactory factory;
    {
        std::lock_guard lock(mutex_);
        currentDoc_ = documentType;
        country = docCountry_;
        factory = readerFactory_;
    }
    // A context without readers would silently read nothing on every side.
    if (!factory) throw std::logic_error("OcrContext: no reader factory to build the side's reader");
    ocrManager->configureEngine(factory(ReaderChoice::forSide(country, documentType)));
}

// The lock is held for the whole pass, so the list cannot change while each frame check sees the
// same values.
void OcrContext::processChecks(const checkerObject& checkValues) {
    std::lock_guard lock(mutex_);
    for (auto& [id, check] : checksList_) check->checkFrame(checkValues);
}

void OcrContext::InProcessChecks(const checkerObject& checkValues) {
    std::lock_guard lock(mutex_);
    for (auto& [id, check] : InProcessChecksList_) check->checkFrame(checkValues);
}

// Returns false as soon as any in-process check's isValid returns true; with no in-process checks
// every reading passes.
bool OcrContext::valideInfoCheck(const checkerObject& checkO) const {
    std::lock_guard lock(mutex_);
    for (const auto& [id, check] : InProcessChecksList_)
        if (check->isValid(checkO)) return false;
    return true;
}

// Both callers hold the lock; with firstOnly only the first firing check's warning is taken,
// otherwise one per firing check in list order.
std::vector<std::string> OcrContext::firingMessages(CheckList& list, bool firstOnly) {
    std::vector<std::string> messages;
    for (auto& [id, check] : list) {
        if (!check->checkStatus()) continue;
        messages.push_back(check->warningText());
        if (firstOnly) break;
    }
    return messages;
}

void OcrContext::warn(const std::vector<std::string>& messages) const {
    // A check that fires without a delegate has had its timing restarted all the same.
    auto receiver = delegate();
    if (!receiver) return;
    for (const auto& message : messages) receiver->showCheckWarning(message);
}

void OcrContext::InProcessCheckWarning() {
    std::vector<std::string> messages;
    {
        std::lock_guard lock(mutex_);
        messages = firingMessages(InProcessChecksList_, true);
    }
    warn(messages);
}

void OcrContext::checkWarning() {
    std::vector<std::string> messages;
    {
        std::lock_guard lock(mutex_);
        messages = firingMessages(checksList_, false);
    }
    warn(messages);
}

OcrContext::SideEnd OcrContext::settleSide() {
    ocrManager->inferValidInfo();
    const FieldsInformationPtr settled = ocrManager->validInfo();
    const std::vector<std::string> inDoubt = ocrManager->fieldsInDoubt();
    std::optional<NumberPair> twoCards;
    {
        std::lock_guard lock(mutex_);
        // A new map: a frame's check input that holds the previous one keeps it unchanged.
        auto merged = std::make_shared<FieldsInformation>(*finalResult_);
        for (const std::string& name : settled->getFieldsName())
            merged->addFieldInfo(name, settled->getFieldInfoByKey(name).value_or(""));
        // Card numbers are compared on the merged result, so the back's number is tested against
        // the front's already settled into finalResult_.
        twoCards = numbersOfTwoCards(*merged);
        if (!twoCards) {
            fieldsLeftOut_.insert(fieldsLeftOut_.end(), inDoubt.begin(), inDoubt.end());
            leaveOutDisagreeingCopies(*merged);
            finalResult_ = std::move(merged);
            // Example with sides 01 and 02: process_id_ is 1 while the front settles, giving
            // nextSide, and 2 after flipDoc, giving complete; a single side completes at once.
            return process_id_ >= static_cast<std::int64_t>(handledDoc_.size()) ? SideEnd::complete
                                                                                : SideEnd::nextSide;
        }
        // On refusal finalResult_ and fieldsLeftOut_ stay as they were: the side's in-doubt fields
        // and merged values are dropped.
        refusal_ = checkFrontBack::difference(twoCards->front, twoCards->back);
    }
    ocrManager->startOver();
    // Told as the front/back check tells it, in the scan's language (read from the store, unlocked).
    const std::string warning = checkFrontBack().warningFor(twoCards->front, twoCards->back);
    if (!warning.empty()) warn({warning});
    return SideEnd::refused;
}

// True only when the last side settles; a next side or a refusal both give false.
bool OcrContext::didResultFound() { return settleSide() == SideEnd::complete; }

std::string OcrContext::refusal() const { return copyOf(refusal_); }

// Nothing unless both numbers are present, non-empty and differ as DocumentIdentity judges.
std::optional<OcrContext::NumberPair> OcrContext::numbersOfTwoCards(const FieldsInformation& merged) {
    const auto front = merged.getFieldInfoByKey("cin_id");
    const auto back = merged.getFieldInfoByKey("cin_id_back");
    if (!front || !back || front->empty() || back->empty() || !DocumentIdentity::numbersDiffer(*front, *back))
        return std::nullopt;
    return NumberPair{*front, *back};
}

void OcrContext::leaveOutDisagreeingCopies(FieldsInformation& result) {
    // A card prints its number and validity on the back again. Frames of one side can agree on
    // the same slip (a blurred J read Y on half of them); when the two sides then give two values
    // for one printed value, one of them is wrong and neither can be told right.
    static const std::pair<const char*, const char*> kCopies[] = {{"cin_id", "cin_id_back"},
                                                                  {"validity_date", "validity_date_back"}};
    for (const auto& [original, copy] : kCopies) {
        const auto front = result.getFieldInfoByKey(original);
        const auto back = result.getFieldInfoByKey(copy);
        // Compared canonically, so the same letters in another Unicode form count as equal and are
        // kept.
        if (!front || !back || front->empty() || back->empty() || unicode::canonicallyEqual(*front, *back))
            continue;
        // Both values are dropped and both names recorded, front name first.
        result.fieldsInformation.erase(original);
        result.fieldsInformation.erase(copy);
        fieldsLeftOut_.push_back(original);
        fieldsLeftOut_.push_back(copy);
    }
}

std::vector<std::string> OcrContext::fieldsLeftOut() const { return copyOf(fieldsLeftOut_); }

void OcrContext::flipDoc() {
    std::string next;
    {
        std::lock_guard lock(mutex_);
        // process_id_ is both the count of sides started and the index of the next one, so this
        // returns once every side has started.
        if (process_id_ < 0 || process_id_ >= static_cast<std::int64_t>(handledDoc_.size())) return;
        next = handledDoc_[static_cast<std::size_t>(process_id_)];
        refusal_.clear();
    }
    switchDoc(next);
    std::lock_guard lock(mutex_);
    // Raised only after switchDoc succeeds, so a throw leaves the side count unchanged.
    ++process_id_;
}

}  // namespace orvid
