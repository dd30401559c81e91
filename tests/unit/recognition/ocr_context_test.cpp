/*
 * Tests OcrContext, which turns a document type code into side codes and a country and asks a
 * reader factory for a reader each time a side is reached. It also takes the reading quota from a
 * stored service configuration, files checks by id into a frame list and an in-process list, and
 * passes firing checks to a delegate as warnings. Each side's readings are merged into one result
 * as flipDoc moves on. A reader factory must be available before any side is switched to.
 * ReaderCatalog::makeReader provides the real readers, and ManualCheckClock drives check timing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "PipelineTestSupport.h"
#include "catalog/ReaderCatalog.h"
#include "mrz/SOrvMRZReader.h"
#include "readers/bill/SOrvBillOcrizer.h"
#include "readers/civ/SOrvCIIdCardBackOcrizer.h"
#include "readers/civ/SOrvCIIdCardFrontOcrizer.h"
#include "readers/free/freeDocOcrizer.h"
#include "readers/mar/SOrvMarIdCardBackOcrizer.h"
#include "readers/mar/SOrvMarIdCardFrontOcrizer.h"
#include "readers/mar/SOrvMarSejourCardBackOcrizer.h"
#include "readers/mar/SOrvMarSejourCardFrontOcrizer.h"
#include "recognition/OcrContext.h"
#include "recognition/checkDocumentDetection.h"
#include "recognition/checkFacePresence.h"
#include "recognition/checkFrontBack.h"
#include "recognition/checkLightEffect.h"
#include "recognition/checkValidityDate.h"

namespace orvid::ocr_context_test {
namespace {

using Kind = ReaderChoice::Kind;
using testing::ManualCheckClock;
using testing::ScriptedReader;
using testing::TemporaryParameterStore;

// Shorthands for ReaderChoice: the kind, then the face flag and document type used by MRZ readers,
// then the key used by free-document readers. Each leaves the fields it does not set empty or
// false.
ReaderChoice choice(Kind kind) { return {kind, false, "", ""}; }
ReaderChoice mrz(bool faceNone, const std::string& docType) { return {Kind::mrz, faceNone, docType, ""}; }
ReaderChoice freeDoc(const std::string& key) { return {Kind::freeDocument, false, "", key}; }

// Keeps every warning text the context sends, in order, so tests can compare the sequence.
class RecordingDelegate : public OcrContextDelegate {
public:
    std::vector<std::string> messages;
    void showCheckWarning(const std::string& with) override { messages.push_back(with); }
};

// Records the reader choices a context makes and builds the real readers for them.
struct ChoiceRecorder {
    // The lambda stored in the context copies this shared_ptr. It therefore appends to the same
    // vector the test reads and keeps that vector alive whatever the recorder's lifetime.
    std::shared_ptr<std::vector<ReaderChoice>> choices = std::make_shared<std::vector<ReaderChoice>>();
    void attach(OcrContext& context) {
        context.setReaderFactory([choices = choices](const ReaderChoice& c) {
            choices->push_back(c);
            return ReaderCatalog::makeReader(c);
        });
    }
};

// In these cases the sides are the first two and last two digits of the code, or the digits
// themselves when there are at most two, and the country is its lowercase ASCII letters. So
// 010203deu gives 01 and 03, 123abc gives 12 and 23, and 0102MAR gives no country. The reader
// depends on side and country, and free-document keys join a prefix to the country, as id_ shows
// for an empty one.
TEST(OcrContext, TypeCodeGivesSidesCountryAndReaders) {
    TemporaryParameterStore store;
    struct Case {
        std::string code;
        std::vector<std::string> sides;
        std::string country;
        std::vector<ReaderChoice> readers;
    };
    const std::vector<Case> cases = {
        {"0102mar", {"01", "02"}, "mar", {choice(Kind::moroccanIdFront), choice(Kind::moroccanIdBack)}},
        {"0405mar",
         {"04", "05"},
         "mar",
         {choice(Kind::moroccanResidenceFront), choice(Kind::moroccanResidenceBack)}},
        {"03mar", {"03"}, "mar", {mrz(false, "P")}},
        {"14mar", {"14"}, "mar", {choice(Kind::bill)}},
        {"0102civ", {"01", "02"}, "civ", {choice(Kind::ivorianIdFront), choice(Kind::ivorianIdBack)}},
        {"03civ", {"03"}, "civ", {mrz(false, "P")}},
        {"0405civ", {"04", "05"}, "civ", {choice(Kind::none), choice(Kind::none)}},
        {"03fra", {"03"}, "fra", {mrz(false, "P")}},
        {"0102fra", {"01", "02"}, "fra", {mrz(false, "ID"), choice(Kind::none)}},
        {"0405fra", {"04", "05"}, "fra", {freeDoc("rid_fra"), mrz(true, "IR")}},
        {"0102deu", {"01", "02"}, "deu", {freeDoc("id_deu"), mrz(true, "ID")}},
        {"0405esp", {"04", "05"}, "esp", {freeDoc("rid_esp"), mrz(true, "IR")}},
        {"03bel", {"03"}, "bel", {mrz(false, "P")}},
        {"010203deu", {"01", "03"}, "deu", {freeDoc("id_deu"), mrz(false, "P")}},
        {"123abc", {"12", "23"}, "abc", {choice(Kind::none), choice(Kind::none)}},
        {"0101mar", {"01", "01"}, "mar", {choice(Kind::moroccanIdFront), choice(Kind::moroccanIdFront)}},
        {"mar", {""}, "mar", {choice(Kind::none)}},
        {"0102MAR", {"01", "02"}, "", {freeDoc("id_"), mrz(true, "ID")}},
        {"1", {"1"}, "", {choice(Kind::none)}},
        {"01-02_Mar\xC3\xA9", {"01", "02"}, "ar", {freeDoc("id_ar"), mrz(true, "ID")}},
    };
    for (const Case& c : cases) {
        OcrContext context;
        ChoiceRecorder recorder;
        recorder.attach(context);
        // Only the first side's reader is asked for here. The second is requested by flipDoc, so
        // the recorder holds both only after the flip below.
        context.createContext(c.code);
        EXPECT_EQ(context.handledDoc(), c.sides) << c.code;
        EXPECT_EQ(context.docCountry(), c.country) << c.code;
        EXPECT_EQ(context.currentDoc(), c.sides.front()) << c.code;
        // process_id counts sides from 1, matching the position of currentDoc in handledDoc.
        EXPECT_EQ(context.process_id(), 1) << c.code;
        if (c.sides.size() > 1) {
            context.flipDoc();
            EXPECT_EQ(context.currentDoc(), c.sides[1]) << c.code;
            EXPECT_EQ(context.process_id(), 2) << c.code;
        }
        EXPECT_EQ(*recorder.choices, c.readers) << c.code;
    }
}

// Each reader kind carries fixed estimationThreshold, fieldsCount and faceNotIn values. The none
// kind yields a plain IdentityOcrizer rather than a subclass.
TEST(OcrContext, ReaderOfEachChoiceHasItsConstants) {
    struct Case {
        ReaderChoice choice;
        int threshold, count;
        bool faceNotIn;
        bool (*isRightClass)(const IdentityOcrizer*);
    };
    const Case cases[] = {
        {mrz(false, "P"), 1, 8, false,
         [](const IdentityOcrizer* r) { return !!dynamic_cast<const SOrvMRZReader*>(r); }},
        {mrz(true, "ID"), 1, 8, true,
         [](const IdentityOcrizer* r) { return !!dynamic_cast<const SOrvMRZReader*>(r); }},
        {choice(Kind::ivorianIdFront), 9, 10, false,
         [](const IdentityOcrizer* r) { return !!dynamic_cast<const SOrvCIIdCardFrontOcrizer*>(r); }},
        {choice(Kind::ivorianIdBack), 5, 6, true,
         [](const IdentityOcrizer* r) { return !!dynamic_cast<const SOrvCIIdCardBackOcrizer*>(r); }},
        {choice(Kind::moroccanIdFront), 5, 8, false,
         [](const IdentityOcrizer* r) { return !!dynamic_cast<const SOrvMarIdCardFrontOcrizer*>(r); }},
        {choice(Kind::moroccanIdBack), 6, 8, true,
         [](const IdentityOcrizer* r) { return !!dynamic_cast<const SOrvMarIdCardBackOcrizer*>(r); }},
        {choice(Kind::moroccanResidenceFront), 6, 8, false,
         [](const IdentityOcrizer* r) { return !!dynamic_cast<const SOrvMarSejourCardFrontOcrizer*>(r); }},
        {choice(Kind::moroccanResidenceBack), 3, 8, true,
         [](const IdentityOcrizer* r) { return !!dynamic_cast<const SOrvMarSejourCardBackOcrizer*>(r); }},
        {choice(Kind::bill), 1, 1, true,
         [](const IdentityOcrizer* r) { return !!dynamic_cast<const SOrvBillOcrizer*>(r); }},
        {freeDoc("id_deu"), 0, 0, false,
         [](const IdentityOcrizer* r) { return !!dynamic_cast<const freeDocOcrizer*>(r); }},
        {choice(Kind::none), 0, 0, false,
         [](const IdentityOcrizer* r) { return typeid(*r) == typeid(IdentityOcrizer); }},
    };
    for (const Case& c : cases) {
        auto reader = ReaderCatalog::makeReader(c.choice);
        ASSERT_NE(reader, nullptr);
        EXPECT_TRUE(c.isRightClass(reader.get())) << static_cast<int>(c.choice.kind);
        EXPECT_EQ(reader->estimationThreshold, c.threshold) << static_cast<int>(c.choice.kind);
        EXPECT_EQ(reader->fieldsCount, c.count) << static_cast<int>(c.choice.kind);
        EXPECT_EQ(reader->faceNotIn, c.faceNotIn) << static_cast<int>(c.choice.kind);
    }
    // The MRZ reader keeps its document type: the passport type has nbrChar 44, while the IR type
    // built with the face flag has 0.
    auto passport = std::dynamic_pointer_cast<SOrvMRZReader>(ReaderCatalog::makeReader(mrz(false, "P")));
    EXPECT_EQ(passport->docID, "P");
    EXPECT_EQ(passport->nbrChar, 44);
    auto residence = std::dynamic_pointer_cast<SOrvMRZReader>(ReaderCatalog::makeReader(mrz(true, "IR")));
    EXPECT_EQ(residence->docID, "IR");
    EXPECT_EQ(residence->nbrChar, 0);
}

// quotaOf reads maxProcessedDocs only as a JSON string and parses it from its start: leading
// blanks and a plus sign are accepted and trailing text is ignored. A number value, zero, a
// negative, no digits, null, a missing key, an array or text that is not JSON gives 3. Values
// above the cap, including ones too large for the type, give kMostReadings.
TEST(OcrContext, QuotaComesFromTheServiceConfigurationAsText) {
    struct Case {
        const char* configuration;
        std::int64_t quota;
    };
    const Case cases[] = {
        {R"({"maxProcessedDocs":"5"})", 5},
        {R"({"maxProcessedDocs":5})", 3},
        {R"({"maxProcessedDocs":"0"})", 3},
        {R"({"maxProcessedDocs":"-2"})", 3},
        {R"({"maxProcessedDocs":"abc"})", 3},
        {R"({"maxProcessedDocs":"  7"})", 7},
        {R"({"maxProcessedDocs":"4 readings"})", 4},
        {R"({"maxProcessedDocs":"+2"})", 2},
        // A quota beyond what a side needs is held to the most readings a side is asked for.
        {R"({"maxProcessedDocs":"10"})", 10},
        {R"({"maxProcessedDocs":"11"})", OcrContext::kMostReadings},
        {R"({"maxProcessedDocs":"100000"})", OcrContext::kMostReadings},
        {R"({"maxProcessedDocs":"99999999999999999999999"})", OcrContext::kMostReadings},
        {R"({"maxProcessedDocs":null})", 3},
        {R"({"other":"9"})", 3},
        {R"(["maxProcessedDocs","5"])", 3},
        {"not json", 3},
        {"", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(OcrContext::quotaOf(c.configuration), c.quota) << c.configuration;

    TemporaryParameterStore store;
    // The service stored for 0102mar sets maxAttempt on the context's ocrManager when that type is
    // created.
    store.addService("0102mar", "11-04", R"({"maxProcessedDocs":"2"})");
    // Built with makeReader as its factory, so the first side gets the real Moroccan front reader.
    OcrContext context(&ReaderCatalog::makeReader);
    context.createContext("0102mar");
    EXPECT_EQ(context.ocrManager->maxAttempt, 2);
    EXPECT_EQ(context.handledDoc(), (std::vector<std::string>{"01", "02"}));
    EXPECT_TRUE(dynamic_cast<SOrvMarIdCardFrontOcrizer*>(context.ocrManager->ocrizerEngine().get()));

    // A type without a stored service falls back to 3, also after a configured one.
    context.createContext("03fra");
    EXPECT_EQ(context.ocrManager->maxAttempt, 3);
}

// Ids 11, 13, 01 and the unknown 99 go to the frame list in the order given, and 04 and 06 go to
// the in-process list. The second 11 is dropped. The context applies its own thresholds (8, 8, 6,
// 3, 3) instead of the class defaults, and an unknown id becomes a plain ocrChecker.
TEST(OcrContext, ChecksAreFiledByIdInTheirLists) {
    TemporaryParameterStore store;
    OcrContext context;
    context.createChecks({"11", "04", "99", "13", "01", "06", "11"});
    auto frameChecks = context.checksList();
    auto inProcess = context.InProcessChecksList();
    ASSERT_EQ(frameChecks.size(), 4u);
    ASSERT_EQ(inProcess.size(), 2u);

    EXPECT_EQ(frameChecks[0].first, "11");
    EXPECT_TRUE(dynamic_cast<checkDocumentDetection*>(frameChecks[0].second.get()));
    EXPECT_EQ(frameChecks[0].second->thresholdCounter, 8);
    EXPECT_EQ(frameChecks[1].first, "99");
    EXPECT_EQ(typeid(*frameChecks[1].second), typeid(ocrChecker));
    EXPECT_EQ(frameChecks[2].first, "13");
    EXPECT_TRUE(dynamic_cast<checkLightEffect*>(frameChecks[2].second.get()));
    EXPECT_EQ(frameChecks[2].second->thresholdCounter, 8);
    EXPECT_EQ(frameChecks[3].first, "01");
    EXPECT_TRUE(dynamic_cast<checkFacePresence*>(frameChecks[3].second.get()));
    EXPECT_EQ(frameChecks[3].second->thresholdCounter, 6);
    EXPECT_EQ(inProcess[0].first, "04");
    EXPECT_TRUE(dynamic_cast<checkFrontBack*>(inProcess[0].second.get()));
    EXPECT_EQ(inProcess[0].second->thresholdCounter, 3);
    EXPECT_EQ(inProcess[1].first, "06");
    EXPECT_TRUE(dynamic_cast<checkValidityDate*>(inProcess[1].second.get()));
    EXPECT_EQ(inProcess[1].second->thresholdCounter, 3);

    // New objects each time: timing starts afresh.
    context.createChecks({"11"});
    ASSERT_EQ(context.checksList().size(), 1u);
    // Compared by pointer: the earlier 11 check is replaced, not reused. The in-process list is
    // emptied because the new ids name none.
    EXPECT_NE(context.checksList()[0].second, frameChecks[0].second);
    EXPECT_TRUE(context.InProcessChecksList().empty());
}

TEST(OcrContext, InProcessChecksJudgeAFrameWithoutTiming) {
    TemporaryParameterStore store;
    OcrContext context;
    checkerObject mismatch;
    mismatch.isDocDetected = mismatch.isOcr = true;
    mismatch.docResult->addFieldInfo("cin_id", "AB123456");
    mismatch.infoFields->addFieldInfo("cin_id_back", "AB123457");
    EXPECT_TRUE(context.valideInfoCheck(mismatch));  // no in-process check: valid

    context.createChecks({"11", "04", "06"});
    EXPECT_FALSE(context.valideInfoCheck(mismatch));
    // A copy shares both maps, so the back map is replaced before being filled; writing into the
    // shared one would change mismatch too. docResult stays shared and still holds AB123456 as the
    // front number.
    checkerObject match = mismatch;
    match.infoFields = std::make_shared<FieldsInformation>();
    match.infoFields->addFieldInfo("cin_id_back", "AB123456");
    // A far-future date keeps the validity check from finding an expired document.
    match.infoFields->addFieldInfo("validity_date", "01.01.2999");
    EXPECT_TRUE(context.valideInfoCheck(match));
    EXPECT_EQ(context.InProcessChecksList()[0].second->beginDate, 0);  // judging does not time
}

TEST(OcrContext, WarningsGoToTheDelegateOneInProcessAtATime) {
    TemporaryParameterStore store;
    store.addCheckText("04", "eng", "1", "front and back differ");
    store.addCheckText("06", "eng", "1", "document expired");
    store.addCheckText("11", "eng", "1", "no document");
    store.addCheckText("13", "eng", "1", "cannot read");
    store.addCheckText("01", "eng", "1", "no face");
    ManualCheckClock clock(1000);
    OcrContext context;
    auto delegate = std::make_shared<RecordingDelegate>();
    context.setDelegate(delegate);
    // 04 and 06 are in-process checks with threshold 3. 11, 13 and 01 are frame checks with
    // thresholds 8, 8 and 6.
    context.createChecks({"04", "06", "11", "13", "01"});

    // Both in-process checks hold for 3.5 s.
    checkerObject bad;
    bad.isDocDetected = bad.isOcr = true;
    bad.docResult->addFieldInfo("cin_id", "AB123456");
    bad.infoFields->addFieldInfo("cin_id_back", "CD654321");
    bad.infoFields->addFieldInfo("validity_date", "01.01.2001");
    // From 1000 to 1003.5 both in-process conditions hold, 3.5 s against their threshold of 3.
    context.InProcessChecks(bad);
    clock.advance(3.5);
    context.InProcessChecks(bad);
    // The mismatch names both numbers, the front's first, so that the person sees which is misread.
    const std::string mismatch = "front and back differ (AB123456 \u2260 CD654321)";
    // Each call sends at most one in-process warning, from the first firing check in list order,
    // and that check restarts. The third call finds none still firing.
    context.InProcessCheckWarning();
    EXPECT_EQ(delegate->messages, (std::vector<std::string>{mismatch}));
    context.InProcessCheckWarning();
    EXPECT_EQ(delegate->messages, (std::vector<std::string>{mismatch, "document expired"}));
    context.InProcessCheckWarning();
    EXPECT_EQ(delegate->messages.size(), 2u);

    // Three frame checks over their thresholds at one poll: three warnings.
    delegate->messages.clear();
    checkerObject unreadableNoFace;
    unreadableNoFace.isDocDetected = true;
    unreadableNoFace.isFaceEmpty = true;
    checkerObject nothing;
    context.processChecks(unreadableNoFace);  // 13 and 01 start
    clock.advance(9);
    context.processChecks(unreadableNoFace);  // 13 and 01 at 9 s
    clock.advance(0.5);
    context.processChecks(nothing);  // 11 starts; 13 and 01 pause
    clock.advance(8.5);
    context.processChecks(nothing);  // 11 at 8.5 s
    // Checks fire only when polled: 11 at 8.5 s past 8, 13 at 9 s past 8 and 01 at 9 s past 6.
    // They are sent in the order of the frame list.
    context.checkWarning();
    EXPECT_EQ(delegate->messages, (std::vector<std::string>{"no document", "cannot read", "no face"}));

    // Without a delegate a firing check is lost, but its timing restarts all the same.
    context.setDelegate({});
    clock.advance(1);
    context.processChecks(nothing);
    clock.advance(9);
    context.processChecks(nothing);
    context.checkWarning();
    // The firing still resets the counter of the 11 check, first in the list, while no message is
    // recorded.
    EXPECT_EQ(context.checksList()[0].second->negativeCounter, 0);
    EXPECT_EQ(delegate->messages.size(), 3u);
}

TEST(OcrContext, SidesAreSettledMergedAndTurned) {
    TemporaryParameterStore store;
    OcrContext context;
    std::vector<std::shared_ptr<ScriptedReader>> readers;
    // Each reader is built on request. Only the Moroccan back reader gets true as its second
    // argument, which is what isFaceNotIn reflects below.
    context.setReaderFactory([&](const ReaderChoice& c) {
        readers.push_back(std::make_shared<ScriptedReader>(1, c.kind == Kind::moroccanIdBack));
        return readers.back();
    });
    context.createContext("0102mar");
    ASSERT_EQ(readers.size(), 1u);
    EXPECT_FALSE(context.ocrManager->isFaceNotIn);

    auto reading = [](std::vector<std::pair<std::string, std::string>> fields) {
        auto map = std::make_shared<FieldsInformation>();
        for (auto& [k, v] : fields) map->addFieldInfo(k, v);
        return map;
    };
    // Three readings of the front; the second has a different address.
    for (int i = 0; i < 3; ++i)
        context.ocrManager->addResult(
            reading({{"cin_id", "AB123456"}, {"address", i == 1 ? "RUE X" : "RUE 1"}}));
    // Taken before settling, this is still the empty map.
    auto beforeFront = context.finalResult();
    // Settling the front merges its readings into the result but reports false while a side
    // remains.
    EXPECT_FALSE(context.didResultFound());
    auto afterFront = context.finalResult();
    EXPECT_EQ(afterFront->getFieldInfoByKey("cin_id"), "AB123456");
    EXPECT_EQ(beforeFront->getFieldsSize(), 0);  // a frame holding the old map keeps it

    // Turning builds the back reader, switches ocrManager to it and starts its step count at 0.
    context.flipDoc();
    ASSERT_EQ(readers.size(), 2u);
    EXPECT_EQ(context.currentDoc(), "02");
    EXPECT_TRUE(context.ocrManager->isFaceNotIn);
    EXPECT_EQ(context.ocrManager->stepCounter(), 0);
    for (int i = 0; i < 3; ++i)
        context.ocrManager->addResult(
            reading({{"address", "12 RUE DES FLEURS"}, {"cin_id_back", "AB123456"}}));
    // Settling the last side reports true and merges it over the front: front-only fields stay.
    EXPECT_TRUE(context.didResultFound());
    auto result = context.finalResult();
    EXPECT_EQ(result->getFieldInfoByKey("cin_id"), "AB123456");
    EXPECT_EQ(result->getFieldInfoByKey("address"), "12 RUE DES FLEURS");  // the later side wins
    EXPECT_EQ(result->getFieldInfoByKey("cin_id_back"), "AB123456");

    // Past the last side: nothing changes, nothing breaks.
    context.flipDoc();
    // No reader is built past the last side.
    EXPECT_EQ(readers.size(), 2u);
    EXPECT_EQ(context.process_id(), 2);
    EXPECT_EQ(context.currentDoc(), "02");

    // A new scan starts from an empty result and the first side.
    context.createContext("03fra");
    EXPECT_EQ(context.finalResult()->getFieldsSize(), 0);
    EXPECT_EQ(context.process_id(), 1);
    // Asked to settle before any reading: nothing is added, nothing breaks.
    EXPECT_TRUE(context.didResultFound());
    EXPECT_EQ(context.finalResult()->getFieldsSize(), 0);
}

// A context before createContext has no sides, process_id 0, the default quota of 3, a plain
// IdentityOcrizer and no delegate.
TEST(OcrContext, FreshContext) {
    OcrContext context;
    EXPECT_TRUE(context.handledDoc().empty());
    EXPECT_EQ(context.currentDoc(), "");
    EXPECT_EQ(context.docCountry(), "");
    EXPECT_EQ(context.process_id(), 0);
    EXPECT_EQ(context.ocrManager->maxAttempt, 3);
    EXPECT_EQ(typeid(*context.ocrManager->ocrizerEngine()), typeid(IdentityOcrizer));
    EXPECT_EQ(context.delegate(), nullptr);
    context.flipDoc();  // no sides: nothing to turn to
    EXPECT_EQ(context.process_id(), 0);
}

TEST(OcrContext, ReadersComeFromTheFactoryItIsGiven) {
    // Without readers every side would read nothing and the user wait for ever: refused loudly.
    OcrContext bare;
    EXPECT_THROW(bare.switchDoc("03"), std::logic_error);

    std::vector<std::string> used;
    // Each factory records its name when asked for a reader, so the sequence shows which one
    // served each switchDoc. used must outlive the context, whose factories hold a reference to
    // it.
    auto factory = [&](const std::string& name) {
        return [&used, name](const ReaderChoice&) -> IdentityOcrizerPtr {
            used.push_back(name);
            return std::make_shared<IdentityOcrizer>();
        };
    };
    OcrContext context(factory("given"));
    context.switchDoc("03");
    context.setReaderFactory(factory("test"));
    context.switchDoc("03");
    context.setReaderFactory({});  // back to the one it was made with
    context.switchDoc("03");
    EXPECT_EQ(used, (std::vector<std::string>{"given", "test", "given"}));
}

}  // namespace
}  // namespace orvid::ocr_context_test
