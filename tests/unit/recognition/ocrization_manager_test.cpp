#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "PipelineTestSupport.h"
#include "recognition/ocrizationManager.h"

namespace orvid {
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

TEST(ocrizationManager, ConsensusPicksTheMostCentralReadingPerField) {
    using Readings = std::vector<std::vector<std::pair<std::string, std::string>>>;
    struct Case {
        const char* what;
        Readings readings;
        std::vector<std::pair<std::string, std::string>> settled;
    };
    const Case cases[] = {
        {"one reading is the result", {{{"name", "ALAMI"}, {"sex", "F"}}}, {{"name", "ALAMI"}, {"sex", "F"}}},
        {"majority over an OCR slip",
         {{{"name", "MOHAMMED"}}, {{"name", "MOHAMMFD"}}, {{"name", "MOHAMMED"}}},
         {{"name", "MOHAMMED"}}},
        {"A, A, B gives A", {{{"n", "AB12"}}, {{"n", "AB12"}}, {{"n", "XY99"}}}, {{"n", "AB12"}}},
        {"equal scores: the earliest", {{{"n", "AB12"}}, {{"n", "XY99"}}}, {{"n", "AB12"}}},
        // Equal one-character values agree fully, so the majority wins.
        {"one-character majority", {{{"sex", "F"}}, {{"sex", "M"}}, {{"sex", "M"}}}, {{"sex", "M"}}},
        {"all different one-character values: the first", {{{"sex", "F"}}, {{"sex", "M"}}}, {{"sex", "F"}}},
        {"empty values settle to empty", {{{"n", ""}}, {{"n", ""}}, {{"n", ""}}}, {{"n", ""}}},
        {"fields differ per field",
         {{{"a", "XXXX"}, {"b", "1234"}}, {{"a", "YYYY"}, {"b", "9999"}}, {{"a", "YYYY"}, {"b", "1234"}}},
         {{"a", "YYYY"}, {"b", "1234"}}},
        // A reading without the field offers no value and agrees with nobody.
        {"later readings lack the field",
         {{{"n", "WRONG1"}, {"m", "x"}}, {{"m", "x"}}, {{"n", "RIGHT2"}}, {{"n", "RIGHT2"}}},
         {{"n", "RIGHT2"}, {"m", "x"}}},
        {"only reading 0 has it", {{{"n", "SOLO"}}, {}, {}}, {{"n", "SOLO"}}},
        {"names come from reading 0 only",
         {{{"a", "1111"}}, {{"a", "1111"}, {"late", "zz"}}},
         {{"a", "1111"}}},
    };
    for (const Case& c : cases) {
        ocrizationManager manager(3);
        for (const auto& fields : c.readings) manager.addResult(reading(fields));
        manager.inferValidInfo();
        auto settled = manager.validInfo();
        EXPECT_EQ(settled->getFieldsSize(), static_cast<int>(c.settled.size())) << c.what;
        for (const auto& [key, value] : c.settled)
            EXPECT_EQ(settled->getFieldInfoByKey(key), value) << c.what;
    }
}

// Fields their readers mark as settled letter by letter (a zone's names) take each letter from
// the readings that agree on it; the others are settled whole as before.
TEST(ocrizationManager, LetterByLetterFieldsTakeTheLettersMostReadingsAgreeOn) {
    struct Case {
        const char* what;
        std::vector<std::string> readings;
        std::string settled;
    };
    const Case cases[] = {
        {"each reading misreads another letter",
         {"MOHAMRED AMINE", "MO AMMES AMINE", "MOHAMMED AMTNE"},
         "MOHAMMED AMINE"},
        {"a reading that lost a letter does not vote",
         {"MOHAMED AMINE", "MOHAMMED AMTNE", "MOHAMMED AMINE", "MOHAMRED AMINE"},
         "MOHAMMED AMINE"},
        {"no letter ahead: the whole-value choice's letter", {"AMTNE", "AMINE"}, "AMTNE"},
        {"a tie on the length goes to the whole-value choice's", {"AMINE", "AMINEE"}, "AMINE"},
        {"one reading", {"AMINE"}, "AMINE"},
    };
    for (const Case& c : cases) {
        ocrizationManager manager(3);
        for (const auto& value : c.readings) {
            auto fields = reading({{"first_name", value}, {"other", value}});
            fields->letterByLetterFields.insert("first_name");
            manager.addResult(fields);
        }
        manager.inferValidInfo();
        EXPECT_EQ(manager.validInfo()->getFieldInfoByKey("first_name"), c.settled) << c.what;
    }
    // Unmarked, the same readings settle on the most central one whole.
    ocrizationManager whole(3);
    for (const char* value : {"MOHAMRED AMINE", "MO AMMES AMINE", "MOHAMMED AMTNE"})
        whole.addResult(reading({{"first_name", value}}));
    whole.inferValidInfo();
    EXPECT_EQ(whole.validInfo()->getFieldInfoByKey("first_name"), "MOHAMMED AMTNE");
}

TEST(ocrizationManager, ConsensusWithoutReadingsChangesNothingAndKeepsEarlierFields) {
    ocrizationManager manager(3);
    manager.inferValidInfo();
    EXPECT_EQ(manager.validInfo()->getFieldsSize(), 0);

    manager.addResult(reading({{"a", "1111"}}));
    manager.inferValidInfo();
    auto before = manager.validInfo();
    manager.flush();
    manager.addResult(reading({{"b", "2222"}}));
    manager.inferValidInfo();
    EXPECT_FALSE(manager.validInfo()->getFieldInfoByKey("a").has_value());  // flush started afresh

    ocrizationManager kept(3);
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
// frames of one side come in until the quota of accepted readings is reached, then the side's
// fields are settled by agreement.
TEST(ocrizationManager, StreamOfFramesIsReadIntoSettledFields) {
    auto recognizer = std::make_shared<ScriptedRecognizer>();
    recognizer->add(std::vector<std::string>{"a blurred card"});   // no document
    recognizer->add(std::nullopt);                                 // recognizer error
    recognizer->add(std::vector<std::string>{"cin_id=AB123456"});  // detected, not read
    recognizer->add(std::vector<std::string>{"cin_id=AB123456", "name=ALAMI", "sex=M"});
    recognizer->add(std::vector<std::string>{"cin_id=AB123458", "name=ALAMI", "sex=M"});
    recognizer->add(std::vector<std::string>{"cin_id=AB123456", "name=ALAM1", "sex=F"});
    recognizer->add(std::vector<std::string>{"cin_id=ZZ000000", "name=NEVER", "sex=F"});  // past the quota

    auto manager = std::make_shared<ocrizationManager>(3);
    manager->configureEngine(std::make_shared<KeyValueReader>(recognizer, 2, true));

    std::vector<std::tuple<bool, bool>> outcomes;
    int frames = 0;
    while (!manager->maxAttemptsExceeded() && frames < 20) {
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
    EXPECT_EQ(frames, 6);
    EXPECT_EQ(recognizer->calls(), 6);
    const std::vector<std::tuple<bool, bool>> expected{{false, false}, {false, false}, {false, true},
                                                       {true, true},   {true, true},   {true, true}};
    EXPECT_EQ(outcomes, expected);

    manager->inferValidInfo();
    auto settled = manager->validInfo();
    EXPECT_EQ(settled->getFieldInfoByKey("cin_id"), "AB123456");
    EXPECT_EQ(settled->getFieldInfoByKey("name"), "ALAMI");
    EXPECT_EQ(settled->getFieldInfoByKey("sex"), "M");
    // The accepted readings are three distinct maps.
    auto readings = manager->condidatResult();
    ASSERT_EQ(readings.size(), 3u);
    EXPECT_NE(readings[0], readings[1]);
    EXPECT_EQ(readings[2]->getFieldInfoByKey("sex"), "F");
}

}  // namespace
}  // namespace orvid
