// The recognizer wrapper over a scripted recognizer: folding, lines versus blocks, failures, and
// the one completion on the main queue.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "platform/queue/MainQueue.h"
#include "platform/text/TextRecognizer.h"
#include "recognition/orvOcrEngine.h"

namespace orvid {
namespace {

using namespace std::chrono_literals;

// A 4×4 image with 3 channels needs 4 * 4 * 3 = 48 bytes, here all 255; the scripted recognizer
// never looks at the pixels, so any valid image will do.
Image smallImage() { return Image(4, 4, 3, std::vector<std::uint8_t>(48, 255)); }

RecognizedLine line(std::string text, Rect box) { return {std::move(text), box}; }

// Joins the lines' texts with line feeds, as a recognizer reports a block: lines "A B" and "C D"
// give "A B\nC D". The block-mode tests then expect those feeds to come out as spaces.
RecognizedBlock block(std::vector<RecognizedLine> lines, Rect box) {
    RecognizedBlock result{"", box, std::move(lines)};
    for (std::size_t i = 0; i < result.lines.size(); ++i)
        result.text += (i ? "\n" : "") + result.lines[i].text;
    return result;
}

// Answers every image with the same script; can hold a recognition until released.
class ScriptedRecognizer : public TextRecognizer {
public:
    // An empty answer stands for a recognizer error. With throws set, process raises after
    // counting the call, whatever the answer.
    explicit ScriptedRecognizer(std::optional<std::vector<RecognizedBlock>> answer, bool throws = false)
        : answer_(std::move(answer)), throws_(throws) {}

    std::optional<std::vector<RecognizedBlock>> process(const Image&) override {
        ++calls;
        // The call is counted before the wait, so a held recognition already shows in calls. A
        // promise can be set only once, so letGo releases just one hold per recognizer, and hold
        // must come before the recognition it is meant to stop.
        if (held_) release_.get_future().wait();
        if (throws_) throw std::runtime_error("recognizer failed");
        return answer_;
    }

    void hold() { held_ = true; }
    void letGo() { release_.set_value(); }

    // Atomic because process runs on the engine's worker thread while the test reads the count
    // from the main thread.
    std::atomic<int> calls{0};

private:
    std::optional<std::vector<RecognizedBlock>> answer_;
    bool throws_;
    bool held_ = false;
    std::promise<void> release_;
};

// Both vectors grow together in the completion, so entry i of each describes the same call.
struct Delivery {
    std::vector<OrvTextLines> calls;
    std::vector<bool> onMainThread;
};

// Runs one asynchronous recognition and pumps the main queue until it completes, then a little
// longer so that a second completion would be seen.
Delivery deliver(orvOcrEngine& engine, bool blocks, const Image& image = smallImage()) {
    Delivery delivery;
    auto completion = [&](OrvTextLines lines) {
        delivery.calls.push_back(std::move(lines));
        delivery.onMainThread.push_back(dispatch::MainQueue::shared().isMainThread());
    };
    if (blocks) engine.recognizeBlocks(image, completion);
    else engine.recognize(image, completion);
    // The engine's completion runs only while the main queue is pumped here. The 5-second limit
    // keeps a missing completion from hanging the test, which then fails on the call count.
    dispatch::MainQueue::shared().runUntil([&] { return !delivery.calls.empty(); }, 5s);
    // The predicate is never true, so this simply runs the queue for 50 ms, long enough for a
    // duplicate completion to land in calls.
    dispatch::MainQueue::shared().runUntil([] { return false; }, 50ms);
    return delivery;
}

std::vector<std::string> values(const OrvTextLines& lines) {
    std::vector<std::string> texts;
    for (const auto& l : lines) texts.push_back(l->value);
    return texts;
}

// The expected values fold accents in both cases to base letters and leave capitals, digits and
// the marks '<', '.' and ':' as printed. Each engine is checked in both its line and block modes.
TEST(OcrEngineFolding, AccentsBecomeTheirBaseLettersAndNothingElseChanges) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Né à Fès", "Ne a Fes"},       {"é è à ç ô", "e e a c o"},
        {"ÉCOLE Élève", "ECOLE Eleve"}, {"P<UTOERIKSSON<<ANNA 12.05.2030", "P<UTOERIKSSON<<ANNA 12.05.2030"},
        {"Père : KONE", "Pere : KONE"},
    };
    for (const auto& [printed, expected] : cases) {
        SCOPED_TRACE(printed);
        orvOcrEngine engine(std::make_shared<ScriptedRecognizer>(
            std::vector<RecognizedBlock>{block({line(printed, {1, 2, 3, 4})}, {1, 2, 3, 4})}));
        EXPECT_EQ(values(engine.recognizeNow(smallImage())), std::vector<std::string>{expected});
        EXPECT_EQ(values(engine.recognizeBlocksNow(smallImage())), std::vector<std::string>{expected});
    }
}

TEST(OcrEngineLayout, TwoLineBlockIsTwoLinesOrOneJoinedBlock) {
    const Rect first{10, 20, 50, 12}, second{12, 36, 48, 12}, whole{10, 20, 52, 28};
    auto recognizer = std::make_shared<ScriptedRecognizer>(
        std::vector<RecognizedBlock>{block({line("A B", first), line("C D", second)}, whole)});
    orvOcrEngine engine(recognizer);

    // One engine serves both modes in turn, and each deliver is a separate recognition of the same
    // script.
    const Delivery lines = deliver(engine, false);
    ASSERT_EQ(lines.calls.size(), 1u);
    ASSERT_EQ(lines.calls[0].size(), 2u);
    EXPECT_EQ(lines.calls[0][0]->value, "A B");
    EXPECT_EQ(lines.calls[0][0]->bounds, first);
    EXPECT_EQ(lines.calls[0][1]->value, "C D");
    EXPECT_EQ(lines.calls[0][1]->bounds, second);

    const Delivery blocks = deliver(engine, true);
    ASSERT_EQ(blocks.calls.size(), 1u);
    ASSERT_EQ(blocks.calls[0].size(), 1u);
    EXPECT_EQ(blocks.calls[0][0]->value, "A B C D");
    // The union of the two line boxes would be 50 wide (x 10 to 60), but whole is 52 wide.
    // Matching whole shows that block mode takes the recognizer's block box and does not compute
    // one from its lines.
    EXPECT_EQ(blocks.calls[0][0]->bounds, whole);
}

TEST(OcrEngineLayout, BlocksThenLinesInTheRecognizersOrder) {
    std::vector<RecognizedBlock> answer{
        block({line("one", {}), line("two", {})}, {}),
        block({line("three", {})}, {}),
        block({line("four", {}), line("five", {}), line("six", {})}, {}),
    };
    // A recognizer may end a block's text with line feeds; they leave no trailing blank.
    answer[2].text += "\n\n";
    orvOcrEngine engine(std::make_shared<ScriptedRecognizer>(answer));
    EXPECT_EQ(values(engine.recognizeNow(smallImage())),
              (std::vector<std::string>{"one", "two", "three", "four", "five", "six"}));
    // The third block's text is "four\nfive\nsix\n\n", yet it must give "four five six", with no
    // trailing space or empty entry.
    EXPECT_EQ(values(engine.recognizeBlocksNow(smallImage())),
              (std::vector<std::string>{"one two", "three", "four five six"}));
}

// The four kinds of failure are an empty answer, a thrown exception, an empty block list and no
// recognizer at all. Each must end in one empty completion on the main thread.
TEST(OcrEngineFailures, EachFailureGivesExactlyOneEmptyCompletionOnTheMainQueue) {
    struct Case {
        const char* name;
        std::shared_ptr<TextRecognizer> recognizer;
    };
    const std::vector<Case> cases{
        {"error", std::make_shared<ScriptedRecognizer>(std::nullopt)},
        {"throws", std::make_shared<ScriptedRecognizer>(std::vector<RecognizedBlock>{}, true)},
        {"no text", std::make_shared<ScriptedRecognizer>(std::vector<RecognizedBlock>{})},
        {"no recognizer", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        orvOcrEngine engine(c.recognizer);
        // The same engine runs both modes, so a failure in line mode must leave it able to
        // complete in block mode.
        for (bool blocks : {false, true}) {
            const Delivery delivery = deliver(engine, blocks);
            ASSERT_EQ(delivery.calls.size(), 1u);
            EXPECT_TRUE(delivery.calls[0].empty());
            EXPECT_TRUE(delivery.onMainThread[0]);
        }
    }
}

TEST(OcrEngineQueues, ReturnsAtOnceAndCompletesOnTheMainQueueEvenWhenDroppedMeanwhile) {
    auto recognizer = std::make_shared<ScriptedRecognizer>(
        std::vector<RecognizedBlock>{block({line("Sexe M", {5, 6, 7, 8})}, {5, 6, 7, 8})});
    // Held before recognize, so the worker blocks inside process while recognize returns.
    recognizer->hold();
    auto engine = std::make_unique<orvOcrEngine>(recognizer);

    int calls = 0;
    std::thread::id completedOn;
    OrvTextLines delivered;
    engine->recognize(smallImage(), [&](OrvTextLines lines) {
        ++calls;
        completedOn = std::this_thread::get_id();
        delivered = std::move(lines);
    });
    // The recognition is held: the call has returned without completing.
    EXPECT_EQ(calls, 0);
    engine.reset();  // the reader replaced its wrapper meanwhile
    // Release comes only after the engine is destroyed, so the pending work must still finish and
    // complete exactly once without the engine object.
    recognizer->letGo();

    ASSERT_TRUE(dispatch::MainQueue::shared().runUntil([&] { return calls > 0; }, 5s));
    dispatch::MainQueue::shared().runUntil([] { return false; }, 50ms);
    EXPECT_EQ(calls, 1);
    // The test thread is the one pumping the main queue, so a completion on the main queue runs
    // with this thread's id.
    EXPECT_EQ(completedOn, std::this_thread::get_id());
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0]->value, "Sexe M");
}

TEST(OcrEngineQueues, CallsInFlightEachCompleteOnceWithTheirOwnResult) {
    auto recognizer = std::make_shared<ScriptedRecognizer>(
        std::vector<RecognizedBlock>{block({line("A", {}), line("B", {})}, {})});
    orvOcrEngine engine(recognizer);
    int lineCalls = 0, blockCalls = 0;
    std::size_t lineCount = 0, blockCount = 0;
    // All six requests are issued before the queue is pumped once, so they are all in flight
    // together. lineCount and blockCount keep only the last value, which is the same for every
    // call.
    for (int i = 0; i < 3; ++i) {
        engine.recognize(smallImage(), [&](OrvTextLines lines) {
            ++lineCalls;
            lineCount = lines.size();
        });
        engine.recognizeBlocks(smallImage(), [&](OrvTextLines lines) {
            ++blockCalls;
            blockCount = lines.size();
        });
    }
    ASSERT_TRUE(
        dispatch::MainQueue::shared().runUntil([&] { return lineCalls == 3 && blockCalls == 3; }, 5s));
    dispatch::MainQueue::shared().runUntil([] { return false; }, 50ms);
    EXPECT_EQ(lineCalls, 3);
    EXPECT_EQ(blockCalls, 3);
    EXPECT_EQ(lineCount, 2u);
    EXPECT_EQ(blockCount, 1u);
    // Six recognizer calls for six requests show that in-flight requests do not share one
    // recognition.
    EXPECT_EQ(recognizer->calls, 6);
}

TEST(OcrEngineRecognizer, MadeOnceFromTheFactoryInForceWhenTheWrapperWasCreated) {
    int made = 0;
    auto recognizer =
        std::make_shared<ScriptedRecognizer>(std::vector<RecognizedBlock>{block({line("MAROC", {})}, {})});
    setTextRecognizerFactory([&] {
        ++made;
        return recognizer;
    });
    orvOcrEngine engine;
    // The engine was built with the scripted factory in force. Clearing the factory right away
    // checks that the engine still uses what was in force at its creation.
    setTextRecognizerFactory(nullptr);  // later wrappers get the real recognizer again

    EXPECT_EQ(made, 0);  // nothing is loaded before the first recognition
    EXPECT_EQ(values(engine.recognizeNow(smallImage())), std::vector<std::string>{"MAROC"});
    const Delivery delivery = deliver(engine, false);
    ASSERT_EQ(delivery.calls.size(), 1u);
    EXPECT_EQ(values(delivery.calls[0]), std::vector<std::string>{"MAROC"});
    // made is 1 after one synchronous and one asynchronous recognition. The factory runs lazily on
    // first use, and its recognizer is then kept for both calls, so calls is 2.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(recognizer->calls, 2);
}

}  // namespace
}  // namespace orvid
