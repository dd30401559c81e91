#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <tuple>

#include "PipelineTestSupport.h"
#include "recognition/ocrizationManager.h"

namespace orvid::ocrization_manager_test {
namespace {

using testing::KeyValueReader;
using testing::ScriptedReader;
using testing::ScriptedRecognizer;

struct Outcome {
    bool readable = false;
    bool detected = false;
    FieldsInformationPtr fields;
};

FieldsInformationPtr reading(std::vector<std::pair<std::string, std::string>> fields) {
    auto map = std::make_shared<FieldsInformation>();
    for (auto& [key, value] : fields) map->addFieldInfo(key, value);
    return map;
}

std::optional<Outcome> readNow(ocrizationManager& manager) {
    std::optional<Outcome> outcome;
    manager.imageDidReady(testing::blankImage(),
                          [&](bool readable, bool detected, FieldsInformationPtr fields) {
                              outcome = Outcome{readable, detected, std::move(fields)};
                          });
    return outcome;
}

TEST(ocrizationManager, FrameOutcomeFollowsTheReadersCountAndEstimate) {
    struct Case {
        int signs, estimate, threshold;
        bool readable, detected, inferCalled;
    };
    const Case cases[] = {
        {0, 9, 2, false, false, false},  // nothing found: the reader is not asked to infer
        {1, 0, 2, false, false, true},   // found, but nothing read
        {1, 2, 2, false, true, true},    // read as much as the threshold: detected only
        {3, 3, 2, true, true, true},     // above the threshold: read
        {1, 1, 0, true, true, true},     // threshold 0: any field reads the side
    };
    for (const Case& c : cases) {
        auto manager = std::make_shared<ocrizationManager>(3);
        auto reader = std::make_shared<ScriptedReader>(c.threshold);
        reader->frames.push_back({c.signs, c.estimate, {{"cin_id", "AB1"}}});
        manager->configureEngine(reader);
        auto outcome = readNow(*manager);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->readable, c.readable) << c.signs << "/" << c.estimate << "/" << c.threshold;
        EXPECT_EQ(outcome->detected, c.detected) << c.signs << "/" << c.estimate << "/" << c.threshold;
        EXPECT_EQ(reader->inferCalls, c.inferCalled ? 1 : 0);
        // Whatever the outcome, the fields handed on are the reader's current map.
        EXPECT_EQ(outcome->fields, reader->fieldsResult);
        EXPECT_EQ(outcome->fields->getFieldsSize(), c.inferCalled ? 1 : 0);
        EXPECT_TRUE(manager->canI);
    }
}

TEST(ocrizationManager, BaseReaderNeverFindsADocument) {
    ocrizationManager manager(3);
    EXPECT_EQ(manager.estimationThreshold, 0);
    EXPECT_FALSE(manager.isFaceNotIn);
    auto outcome = readNow(manager);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->readable);
    EXPECT_FALSE(outcome->detected);
    EXPECT_EQ(outcome->fields->getFieldsSize(), 0);
}

TEST(ocrizationManager, FrameArrivingWhileAnotherIsReadIsDropped) {
    auto manager = std::make_shared<ocrizationManager>(3);
    auto reader = std::make_shared<ScriptedReader>(0);
    reader->holdCompletion = true;
    reader->frames.push_back({1, 1, {{"a", "first"}}});
    reader->frames.push_back({1, 1, {{"a", "second"}}});
    manager->configureEngine(reader);

    int firstCalls = 0, secondCalls = 0;
    FieldsInformationPtr firstFields;
    manager->imageDidReady(testing::blankImage(), [&](bool, bool, FieldsInformationPtr fields) {
        ++firstCalls;
        firstFields = fields;
    });
    EXPECT_FALSE(manager->canI);
    manager->imageDidReady(testing::blankImage(), [&](bool, bool, FieldsInformationPtr) { ++secondCalls; });
    EXPECT_EQ(reader->flushCalls, 1);  // the dropped frame did not reset the reader

    ASSERT_TRUE(reader->release());
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(firstFields->getFieldInfoByKey("a"), "first");
    EXPECT_TRUE(manager->canI);
}

TEST(ocrizationManager, ReleasedWithAFrameInFlightDropsTheLateCompletion) {
    auto manager = std::make_shared<ocrizationManager>(3);
    auto reader = std::make_shared<ScriptedReader>(0);
    reader->holdCompletion = true;
    reader->frames.push_back({1, 1, {}});
    manager->configureEngine(reader);
    int calls = 0;
    manager->imageDidReady(testing::blankImage(), [&](bool, bool, FieldsInformationPtr) { ++calls; });
    manager.reset();
    EXPECT_TRUE(reader->release());
    EXPECT_EQ(calls, 0);
}

TEST(ocrizationManager, InstallingAReaderFlushesThePreviousSide) {
    auto manager = std::make_shared<ocrizationManager>(3);
    auto front = std::make_shared<ScriptedReader>(5, false);
    manager->configureEngine(front);
    EXPECT_EQ(manager->estimationThreshold, 5);
    EXPECT_FALSE(manager->isFaceNotIn);
    EXPECT_EQ(front->buildModelCalls, 1);
    front->ocrEngine = std::make_shared<orvOcrEngine>(std::make_shared<ScriptedRecognizer>());

    manager->addResult(reading({{"a", "1"}}));
    manager->addResult(reading({{"a", "1"}}));
    manager->inferValidInfo();
    front->holdCompletion = true;
    int staleCalls = 0;
    manager->imageDidReady(testing::blankImage(), [&](bool, bool, FieldsInformationPtr) { ++staleCalls; });
    ASSERT_FALSE(manager->canI);

    auto back = std::make_shared<ScriptedReader>(6, true);
    manager->configureEngine(back);
    EXPECT_EQ(manager->ocrizerEngine(), back);
    EXPECT_EQ(manager->estimationThreshold, 6);
    EXPECT_TRUE(manager->isFaceNotIn);
    EXPECT_EQ(back->buildModelCalls, 1);
    EXPECT_EQ(front->ocrEngine, nullptr);  // the previous reader gave up its recognizer
    EXPECT_EQ(manager->stepCounter(), 0);
    EXPECT_TRUE(manager->condidatResult().empty());
    EXPECT_EQ(manager->validInfo()->getFieldsSize(), 0);
    EXPECT_TRUE(manager->canI);  // the gate opens whatever its state

    // The front's frame, finishing late, neither reaches its caller nor opens the gate on the
    // back's frame now in flight.
    back->holdCompletion = true;
    back->frames.push_back({1, 2, {{"cin_id_back", "AB1"}}});
    int backCalls = 0;
    manager->imageDidReady(testing::blankImage(), [&](bool, bool, FieldsInformationPtr) { ++backCalls; });
    ASSERT_TRUE(front->release());
    EXPECT_EQ(staleCalls, 0);
    EXPECT_FALSE(manager->canI);
    ASSERT_TRUE(back->release());
    EXPECT_EQ(backCalls, 1);
    EXPECT_TRUE(manager->canI);
}

TEST(ocrizationManager, QuotaCountsAcceptedReadingsUntilFlushed) {
    ocrizationManager manager(3);
    auto first = reading({{"a", "1"}});
    manager.addResult(first);
    manager.addResult(reading({{"a", "2"}}));
    EXPECT_FALSE(manager.maxAttemptsExceeded());
    EXPECT_EQ(manager.getOcrizationstatus(), 2);
    auto third = reading({{"a", "3"}});
    manager.addResult(third);
    EXPECT_TRUE(manager.maxAttemptsExceeded());
    EXPECT_EQ(manager.getLastEstimation(), third);
    EXPECT_EQ(manager.condidatResult().front(), first);  // the very maps, not copies

    manager.flush();
    EXPECT_FALSE(manager.maxAttemptsExceeded());
    EXPECT_EQ(manager.stepCounter(), 0);
    EXPECT_EQ(manager.getLastEstimation()->getFieldsSize(), 0);  // no reading: an empty map
    EXPECT_EQ(first->getFieldInfoByKey("a"), "1");               // earlier holders keep theirs
}

// The side's consensus keeps the fields its readings agree on and lists the others (the rule itself
// is FieldConsensus's, tested on its own).
TEST(ocrizationManager, ConsensusLeavesOutTheFieldsItsReadingsDoNotAgreeOn) {
    ocrizationManager manager(3);
    manager.addResult(reading({{"cin_id", "JA765432"}, {"first_name", "FATIMA ZAHRA"}}));
    manager.addResult(reading({{"cin_id", "A765432"}, {"first_name", "FATIMA ZAHRA"}}));
    manager.addResult(reading({{"cin_id", "YA765432"}, {"first_name", "FATIMA ZAHRA"}}));
    manager.inferValidInfo();
    EXPECT_EQ(manager.validInfo()->fieldsInformation,
              (std::map<std::string, std::string>{{"first_name", "FATIMA ZAHRA"}}));
    EXPECT_EQ(manager.fieldsInDoubt(), std::vector<std::string>{"cin_id"});

    // A service asking for a single reading per side has it settle the side.
    ocrizationManager single(1);
    single.addResult(reading({{"cin_id", "A765432"}}));
    single.inferValidInfo();
    EXPECT_EQ(single.validInfo()->getFieldInfoByKey("cin_id"), "A765432");
    EXPECT_TRUE(single.fieldsInDoubt().empty());

    manager.flush();
    EXPECT_TRUE(manager.fieldsInDoubt().empty());
}

// A side whose readings do not agree yet reads on; it ends once they agree, or once it has kept
// four times the quota's readings, or read eight times the quota's frames past it.
TEST(ocrizationManager, ASideReadsOnUntilItsReadingsAgreeOrItsBudgetIsSpent) {
    ocrizationManager agreeing(3);
    agreeing.addResult(reading({{"sex", "F"}}));
    agreeing.addResult(reading({{"sex", "M"}}));
    agreeing.addResult(reading({{"sex", ""}}));
    EXPECT_TRUE(agreeing.maxAttemptsExceeded());
    EXPECT_FALSE(agreeing.isSideSettled());
    agreeing.addResult(reading({{"sex", "F"}}));
    EXPECT_TRUE(agreeing.isSideSettled());

    // An address is not taken to end at the last line read before six readings give it.
    ocrizationManager lines(3);
    for (int i = 1; i <= 6; ++i) {
        EXPECT_FALSE(lines.isSideSettled()) << i;
        auto fields = reading({{"address", "45 AVENUE HASSAN II HAY RIAD"}});
        fields->fieldLines["address"] = {"45 AVENUE HASSAN II HAY RIAD"};
        lines.addResult(fields);
    }
    EXPECT_TRUE(lines.isSideSettled());

    ocrizationManager readings(3);
    EXPECT_EQ(readings.readingBudget(), 12);
    const char* names[] = {"MOHAMED", "MOHAMFD", "MOHAMEO"};
    for (int i = 0; i < 11; ++i) readings.addResult(reading({{"father_name", names[i % 3]}}));
    EXPECT_FALSE(readings.isSideSettled());
    readings.addResult(reading({{"father_name", "MOHAMED"}}));
    EXPECT_TRUE(readings.isSideSettled());
    readings.flush();
    EXPECT_FALSE(readings.isSideSettled());

    // Frames past the quota that give no reading (the card turned over) spend the budget too.
    auto manager = std::make_shared<ocrizationManager>(3);
    manager->configureEngine(std::make_shared<ScriptedReader>(0));
    manager->addResult(reading({{"sex", "F"}}));
    manager->addResult(reading({{"sex", "M"}}));
    readNow(*manager);  // before the quota: not counted
    manager->addResult(reading({{"sex", "X"}}));
    EXPECT_EQ(manager->frameBudget(), 24);
    for (int frame = 1; frame <= 24; ++frame) {
        EXPECT_FALSE(manager->isSideSettled()) << frame;
        readNow(*manager);
    }
    EXPECT_TRUE(manager->isSideSettled());
}

// A side settles on readings of one document. A reading whose number (and, unconfirmed, names)
// differ beyond a misread is of another document: it is set aside, and two of them in a row start
// the side over on that document (a clip that changes document). A frame misreading a letter or
// two, or a passing frame of another document, neither restarts the side nor feeds it.
TEST(ocrizationManager, ASideSettlesOnTheReadingsOfOneDocument) {
    using Keeping = ocrizationManager::Keeping;
    const auto card = [](const std::string& number, const std::string& name, const std::string& sex) {
        return reading({{"cin_id", number}, {"first_name", name}, {"sex", sex}});
    };
    const auto zone = [](const std::string& number, const std::string& nationality) {
        auto fields = reading({{"document_number", number}, {"nationality", nationality}});
        fields->checkedFields.insert("document_number");
        return fields;
    };
    const auto cardA = card("JA765432", "FATIMA ZAHRA", "F");
    const auto cardB = card("BE123456", "MOHAMED AMINE", "M");
    const auto kept = Keeping::kept, aside = Keeping::setAside, over = Keeping::startedOver;
    struct Case {
        const char* name;
        std::vector<FieldsInformationPtr> readings;
        std::vector<Keeping> keeping;
        std::map<std::string, std::string> settled;
    } cases[] = {
        {"a clip turning from one card to another after two frames",
         {cardB, cardB, cardA, cardA, cardA},
         {kept, kept, aside, over, kept},
         {{"cin_id", "JA765432"}, {"first_name", "FATIMA ZAHRA"}, {"sex", "F"}}},
        {"a passport clip turning from one page to another",
         {zone("19FV42681", "FRA"), zone("19FV42681", "FRA"), zone("UZ4821736", "MAR"),
          zone("UZ4821736", "MAR"), zone("UZ4821736", "MAR")},
         {kept, kept, aside, over, kept},
         {{"document_number", "UZ4821736"}, {"nationality", "MAR"}}},
        {"two cards shown in turn, frame by frame",
         {cardA, cardB, cardA, cardB, cardA, cardB},
         {kept, aside, kept, aside, kept, aside},
         {{"cin_id", "JA765432"}, {"first_name", "FATIMA ZAHRA"}, {"sex", "F"}}},
        {"a letter of the number misread on one frame",
         {cardA, card("YA765432", "FATIMA ZAHRA", "F"), cardA},
         {kept, kept, kept},
         {{"cin_id", "JA765432"}, {"first_name", "FATIMA ZAHRA"}, {"sex", "F"}}},
        {"two letters of the number and the names misread on one frame",
         {cardA, card("YA766432", "FATIMA ZAHRA", "F"), card("JA765432", "FATLMA ZAHKA", "F")},
         {kept, kept, kept},
         {{"cin_id", "JA765432"}, {"first_name", "FATIMA ZAHRA"}, {"sex", "F"}}},
        {"a confirmed number misread in one place (G read 6)",
         {zone("UZ4G21736", "MAR"), zone("UZ4621736", "MAR"), zone("UZ4G21736", "MAR")},
         {kept, kept, kept},
         {{"document_number", "UZ4G21736"}, {"nationality", "MAR"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ocrizationManager manager(3);
        std::vector<Keeping> keeping;
        for (const auto& fields : c.readings) keeping.push_back(manager.addResult(fields));
        EXPECT_EQ(keeping, c.keeping);
        manager.inferValidInfo();
        EXPECT_EQ(manager.validInfo()->fieldsInformation, c.settled);
    }
}

TEST(ocrizationManager, ConsensusWithoutReadingsChangesNothingAndKeepsEarlierFields) {
    ocrizationManager manager(1);
    manager.inferValidInfo();
    EXPECT_EQ(manager.validInfo()->getFieldsSize(), 0);

    manager.addResult(reading({{"a", "1111"}}));
    manager.inferValidInfo();
    auto before = manager.validInfo();
    manager.flush();
    manager.addResult(reading({{"b", "2222"}}));
    manager.inferValidInfo();
    EXPECT_FALSE(manager.validInfo()->getFieldInfoByKey("a").has_value());  // flush started afresh

    ocrizationManager kept(1);
    kept.addResult(reading({{"a", "1111"}}));
    kept.inferValidInfo();
    auto first = kept.validInfo();
    kept.addResult(reading({{"b", "2222"}}));
    kept.inferValidInfo();
    EXPECT_EQ(kept.validInfo()->getFieldInfoByKey("a"), "1111");  // not cleared between settlings
    EXPECT_EQ(first->getFieldsSize(), 1);                         // a holder's map is left alone
    EXPECT_EQ(before->getFieldInfoByKey("a"), "1111");
}

// The screen's use of the manager, over the real recognizer wrapper with a scripted recognizer:
// frames of one side come in until the quota of accepted readings is reached and they agree, then
// the side's fields are settled by agreement.
TEST(ocrizationManager, StreamOfFramesIsReadIntoSettledFields) {
    auto recognizer = std::make_shared<ScriptedRecognizer>();
    recognizer->add(std::vector<std::string>{"a blurred card"});   // no document
    recognizer->add(std::nullopt);                                 // recognizer error
    recognizer->add(std::vector<std::string>{"cin_id=AB123456"});  // detected, not read
    recognizer->add(std::vector<std::string>{"cin_id=AB123456", "name=ALAMI", "sex=M"});
    recognizer->add(std::vector<std::string>{"cin_id=AB123458", "name=ALAMI", "sex="});
    recognizer->add(std::vector<std::string>{"cin_id=AB123456", "name=ALAM1", "sex=F"});
    // The quota is reached, but the sex was read twice, differently: the side reads on.
    recognizer->add(std::vector<std::string>{"cin_id=AB123456", "name=ALAMI", "sex=M"});
    recognizer->add(std::vector<std::string>{"cin_id=ZZ000000", "name=NEVER", "sex=F"});  // settled before

    auto manager = std::make_shared<ocrizationManager>(3);
    manager->configureEngine(std::make_shared<KeyValueReader>(recognizer, 2, true));

    std::vector<std::tuple<bool, bool>> outcomes;
    int frames = 0;
    while (!manager->isSideSettled() && frames < 20) {
        ++frames;
        bool done = false;
        manager->imageDidReady(testing::blankImage(),
                               [&](bool readable, bool detected, FieldsInformationPtr fields) {
                                   outcomes.emplace_back(readable, detected);
                                   if (readable) manager->addResult(fields);
                                   done = true;
                               });
        ASSERT_TRUE(testing::pumpUntil([&] { return done; })) << "frame " << frames;
    }
    EXPECT_EQ(frames, 7);
    EXPECT_EQ(recognizer->calls(), 7);
    const std::vector<std::tuple<bool, bool>> expected{{false, false}, {false, false}, {false, true},
                                                       {true, true},   {true, true},   {true, true},
                                                       {true, true}};
    EXPECT_EQ(outcomes, expected);

    manager->inferValidInfo();
    auto settled = manager->validInfo();
    EXPECT_EQ(settled->getFieldInfoByKey("cin_id"), "AB123456");
    EXPECT_EQ(settled->getFieldInfoByKey("name"), "ALAMI");
    EXPECT_EQ(settled->getFieldInfoByKey("sex"), "M");
    // The accepted readings are four distinct maps.
    auto readings = manager->condidatResult();
    ASSERT_EQ(readings.size(), 4u);
    EXPECT_NE(readings[0], readings[1]);
    EXPECT_EQ(readings[2]->getFieldInfoByKey("sex"), "F");
}

}  // namespace
}  // namespace orvid::ocrization_manager_test
