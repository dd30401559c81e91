/*
 * Tests LivenessChallenge by driving it as a selfie session would: reset with a set-up and a
 * result object, present a move, count frames down, then report a time-out or a pass and read back
 * the Step it returns. Draws come from ScriptedDraws, so each test fixes which move is picked and
 * checks the size of every list drawn from. Each presentation is identified by its result key, the
 * move plus its presentation number such as "03_1". The result object collects one pass or fail
 * entry per key, and the tests compare those entries with the keys presented.
 */
#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "selfie/LivenessChallenge.h"

using namespace orvid;
using Step = LivenessChallenge::Step;
using Entries = std::map<std::string, bool>;
using Moves = std::vector<std::string>;

namespace {

// Answers the draws with the indices the test lists (0 once they run out) and records the list
// sizes it was asked to draw from.
struct ScriptedDraws {
    // Consumed from the front, one per draw, so the first listed index answers the first draw.
    std::deque<std::size_t> picks;
    // One entry per draw, holding the size of the move list at that moment, so tests can tell when
    // a draw happened and when a move was presented again without one.
    std::vector<std::size_t> listSizes;

    // The returned function captures this ScriptedDraws by pointer, so the ScriptedDraws must
    // outlive every copy of it.
    LivenessChallenge::RandomIndex source() {
        return [this](std::size_t count) {
            listSizes.push_back(count);
            // Once the script runs out, every draw picks the first move of the list.
            if (picks.empty()) return std::size_t{0};
            const std::size_t pick = picks.front();
            picks.pop_front();
            return pick;
        };
    }
};

// One try per move unless `tries` says otherwise; every move has a text.
SelfieSessionSetup setupWith(const Moves& moves, std::map<std::string, int> tries = {}, int toPass = 1,
                             int tolerated = 3) {
    SelfieSessionSetup setup;
    setup.moveList = moves;
    for (const std::string& move : moves) {
        // A copy of `tries` is taken, so indexing with [] cannot affect the caller's map.
        setup.cheksParams[move] = tries.count(move) ? tries[move] : 1;
        // Tests compare presented texts against this "do <move>" form.
        setup.msg_move[move] = "do " + move;
    }
    setup.msg_service = "face the camera";
    // The number of passed moves required to complete.
    setup.nbrAntispoofingChecks = toPass;
    // The number of presentations allowed before the challenge fails.
    setup.maxAttempt = tolerated;
    return setup;
}

class LivenessChallengeTest : public ::testing::Test {
protected:
    // Draws happen when a move is presented, so setting the script before reset is enough for the
    // first draw.
    void start(const SelfieSessionSetup& setup, std::deque<std::size_t> picks = {}) {
        draws.picks = std::move(picks);
        challenge.reset(setup, result);
    }
    // Processes frames until the move times out; it must take exactly 100.
    void runOutOfTime() {
        // Checking before each frame shows the move is still running after 99 frames and ends
        // exactly at the 100th.
        for (int frame = 1; frame <= 100; ++frame) {
            ASSERT_FALSE(challenge.timedOut()) << frame;
            challenge.frameProcessed();
        }
        ASSERT_TRUE(challenge.timedOut());
    }
    // The moves presented, in order, by their result keys.
    Moves presentedKeys() const {
        Moves keys;
        for (const auto& presentation : presented) keys.push_back(presentation.resultKey());
        return keys;
    }
    void present(const std::optional<MovePresentation>& presentation) {
        ASSERT_TRUE(presentation);
        presented.push_back(*presentation);
    }

    ScriptedDraws draws;
    // `draws` is declared above `challenge`, so it is built before its source is taken here.
    LivenessChallenge challenge{draws.source()};
    std::shared_ptr<OrvIdFaceRecResult> result = std::make_shared<OrvIdFaceRecResult>();
    std::vector<MovePresentation> presented;
};

}  // namespace

TEST_F(LivenessChallengeTest, AnIdleUserSeesThreeDifferentMovesThenTheChallengeFails) {
    // Picks 1, 2, 0 give "03" from four moves, then "02" from {01, 05, 02}, then "01" from {01,
    // 05}, since each move with one try leaves the list when it times out.
    start(setupWith({"01", "03", "05", "02"}), {1, 2, 0});
    present(challenge.presentFirstMove());
    for (int presentation = 1; presentation <= 3; ++presentation) {
        runOutOfTime();
        const Step step = challenge.moveTimedOut();
        if (presentation < 3) {
            ASSERT_EQ(step, Step::NextMove);
            present(challenge.presentNextMove());
        } else {
            EXPECT_EQ(step, Step::Failed);
        }
    }
    EXPECT_EQ(presentedKeys(), (Moves{"03_1", "02_2", "01_3"}));
    EXPECT_EQ(result->antispoofingCheck(), (Entries{{"03_1", false}, {"02_2", false}, {"01_3", false}}));
    // The final 1 shows a draw from the one move left at the third time-out, even though that step
    // is Failed.
    EXPECT_EQ(draws.listSizes, (std::vector<std::size_t>{4, 3, 2, 1}));
    EXPECT_TRUE(challenge.isFailed());
    EXPECT_EQ(challenge.moveTimedOut(), Step::Failed);  // nothing moves after a failure
    EXPECT_EQ(challenge.movePassed(), Step::Failed);
    // Calls made after the failure add no entry.
    EXPECT_EQ(result->antispoofingCheck().size(), 3u);
}

TEST_F(LivenessChallengeTest, TwoMovesFailAfterTheSecondTimeOutForWantOfMoves) {
    start(setupWith({"04", "05"}));
    present(challenge.presentFirstMove());
    runOutOfTime();
    ASSERT_EQ(challenge.moveTimedOut(), Step::NextMove);
    present(challenge.presentNextMove());
    runOutOfTime();
    EXPECT_EQ(challenge.moveTimedOut(), Step::Failed);
    EXPECT_TRUE(challenge.moveList().empty());
    // Counts the presentations made, and the second one is also the last.
    EXPECT_EQ(challenge.antispoofingIter(), 2);
    EXPECT_EQ(presentedKeys(), (Moves{"04_1", "05_2"}));
}

TEST_F(LivenessChallengeTest, AMoveWithTriesLeftIsPresentedAgainUnderTheNextNumber) {
    // 03 has two tries, so its first time-out only lowers its count to 1 and shows it again as
    // 03_2 without a draw. The second time-out removes it, and the next draw from {05} picks 05.
    start(setupWith({"03", "05"}, {{"03", 2}}), {0});
    present(challenge.presentFirstMove());
    runOutOfTime();
    ASSERT_EQ(challenge.moveTimedOut(), Step::NextMove);
    present(challenge.presentNextMove());
    EXPECT_EQ(challenge.cheksParams().at("03"), 1);
    runOutOfTime();
    ASSERT_EQ(challenge.moveTimedOut(), Step::NextMove);  // its last try: it leaves the list
    present(challenge.presentNextMove());
    EXPECT_EQ(presentedKeys(), (Moves{"03_1", "03_2", "05_3"}));
    EXPECT_EQ(challenge.moveList(), (Moves{"05"}));
    EXPECT_EQ(draws.listSizes, (std::vector<std::size_t>{2, 1}));  // no draw while 03 had a try
    EXPECT_EQ(result->antispoofingCheck(), (Entries{{"03_1", false}, {"03_2", false}, {"05_3", false}}));
}

TEST_F(LivenessChallengeTest, APassedMoveLeavesForGoodAndTheLastRequiredPassCompletes) {
    // 03 is listed twice: twice as likely, and both copies go when it passes, tries or not.
    start(setupWith({"01", "03", "03", "05"}, {{"03", 3}}, 2), {2, 1});
    present(challenge.presentFirstMove());
    EXPECT_EQ(challenge.randomMove(), "03");
    ASSERT_EQ(challenge.movePassed(), Step::NextMove);
    EXPECT_EQ(challenge.moveList(), (Moves{"01", "05"}));
    EXPECT_EQ(challenge.nbrAntispoofingChecks(), 1);
    present(challenge.presentNextMove());
    // A partly run countdown does not affect a pass.
    for (int frame = 0; frame < 40; ++frame) challenge.frameProcessed();
    ASSERT_EQ(challenge.movePassed(), Step::Complete);
    EXPECT_EQ(draws.listSizes, (std::vector<std::size_t>{4, 2}));
    EXPECT_EQ(presentedKeys(), (Moves{"03_1", "05_2"}));
    EXPECT_EQ(result->antispoofingCheck(), (Entries{{"03_1", true}, {"05_2", true}}));
    EXPECT_TRUE(challenge.isComplete());
    EXPECT_FALSE(challenge.isFailed());

    // Frames keep arriving until the matching answer: nothing changes any more.
    EXPECT_EQ(challenge.movePassed(), Step::Complete);
    EXPECT_EQ(challenge.moveTimedOut(), Step::Complete);
    EXPECT_EQ(challenge.nbrAntispoofingChecks(), 0);
    EXPECT_EQ(challenge.antispoofingIter(), 2);
}

TEST_F(LivenessChallengeTest, PassingOnTheLastToleratedPresentationWithMovesStillRequiredFails) {
    // Two passes are needed but only two presentations are tolerated. The first one times out, so
    // the pass on the second cannot complete and the step fails, even though that pass is recorded
    // as true.
    start(setupWith({"01", "03", "05"}, {}, 2, 2));
    present(challenge.presentFirstMove());
    runOutOfTime();
    ASSERT_EQ(challenge.moveTimedOut(), Step::NextMove);
    present(challenge.presentNextMove());
    EXPECT_EQ(challenge.movePassed(), Step::Failed);
    EXPECT_EQ(result->antispoofingCheck(), (Entries{{"01_1", false}, {"03_2", true}}));
}

TEST_F(LivenessChallengeTest, TheCountdownRunsOutAfterExactly100ProcessedFrames) {
    // With 0.01 per frame, a full bar of 1.0 empties over 100 frames.
    EXPECT_EQ(challenge.progressWidth(), 0.025f);  // before any set-up
    start(setupWith({"02"}));
    EXPECT_EQ(challenge.progressWidth(), 0.01f);
    present(challenge.presentFirstMove());
    for (int frame = 0; frame < 99; ++frame) challenge.frameProcessed();
    EXPECT_GT(challenge.progress(), 0.0001f);
    EXPECT_FALSE(challenge.timedOut());
    challenge.frameProcessed();
    EXPECT_GT(challenge.progress(), 0.0f);  // not zero: the threshold is what ends the move
    EXPECT_TRUE(challenge.timedOut());
    challenge.frameProcessed();
    EXPECT_EQ(challenge.progress(), 0.0f);  // the bar shows nothing less than empty
}

TEST_F(LivenessChallengeTest, EachPresentationStartsWithAFullBar) {
    start(setupWith({"01", "02"}, {{"01", 2}, {"02", 2}}));
    present(challenge.presentFirstMove());
    runOutOfTime();
    ASSERT_EQ(challenge.moveTimedOut(), Step::NextMove);
    // The bar stays timed out between moveTimedOut and presentNextMove.
    EXPECT_TRUE(challenge.timedOut());  // until the next presentation is made
    present(challenge.presentNextMove());
    EXPECT_EQ(challenge.progress(), 1.0f);
    runOutOfTime();
}

TEST_F(LivenessChallengeTest, WithoutMovesNothingIsPresented) {
    start(setupWith({}));
    // An empty list yields no presentation, makes no draw and records nothing.
    EXPECT_FALSE(challenge.presentFirstMove());
    EXPECT_TRUE(draws.listSizes.empty());
    EXPECT_EQ(challenge.antispoofingIter(), 0);
    EXPECT_TRUE(result->antispoofingCheck().empty());
}

TEST_F(LivenessChallengeTest, APresentationCarriesItsTextAndPicture) {
    SelfieSessionSetup setup = setupWith({"04", "01"});
    // Without a text for "01", its presentation carries nullopt but keeps its picture name.
    setup.msg_move.erase("01");
    // The first draw from {04, 01} gives 04, and after 04 leaves, the draw from {01} gives 01.
    start(setup, {0, 0});
    const auto first = challenge.presentFirstMove();
    EXPECT_EQ(first, (MovePresentation{"04", 1, "do 04", "left_rotation"}));
    EXPECT_EQ(challenge.currentMoveText(), "do 04");
    runOutOfTime();
    ASSERT_EQ(challenge.moveTimedOut(), Step::NextMove);
    EXPECT_EQ(challenge.presentNextMove(), (MovePresentation{"01", 2, std::nullopt, "blink"}));
    EXPECT_EQ(challenge.currentMoveText(), std::nullopt);
}

TEST_F(LivenessChallengeTest, ANewSessionStartsAfreshButKeepsTextsItDoesNotReplace) {
    SelfieSessionSetup first = setupWith({"05"});
    first.msg_move["03"] = "do 03";
    start(first);
    present(challenge.presentFirstMove());
    runOutOfTime();
    ASSERT_EQ(challenge.moveTimedOut(), Step::Failed);

    auto second = std::make_shared<OrvIdFaceRecResult>();
    SelfieSessionSetup setup = setupWith({"03"});
    // Missing or empty texts in the new set-up leave the earlier ones in place, while moves,
    // counts and failure start afresh.
    setup.msg_service.reset();
    setup.msg_move.clear();
    challenge.reset(setup, second);
    EXPECT_FALSE(challenge.isFailed());
    EXPECT_EQ(challenge.msg_service(), "face the camera");
    const auto presentation = challenge.presentFirstMove();
    ASSERT_TRUE(presentation);
    EXPECT_EQ(presentation->resultKey(), "03_1");
    EXPECT_EQ(presentation->text, "do 03");  // kept from the earlier session
    EXPECT_EQ(second->antispoofingCheck(), (Entries{{"03_1", false}}));
    // The first session's result keeps its own entries and gains none from the second session.
    EXPECT_EQ(result->antispoofingCheck(), (Entries{{"05_1", false}}));
}

TEST_F(LivenessChallengeTest, WorksWithoutAResultObject) {
    // A null result only means nothing is recorded, and the moves still advance to completion.
    challenge.reset(setupWith({"01", "02"}, {}, 2), nullptr);
    ASSERT_TRUE(challenge.presentFirstMove());
    ASSERT_EQ(challenge.movePassed(), Step::NextMove);
    challenge.presentNextMove();
    EXPECT_EQ(challenge.movePassed(), Step::Complete);
}

TEST_F(LivenessChallengeTest, ExtremeConfiguredCountsDoNotOverflow) {
    // 01 gets INT_MIN tries, INT_MIN passes are required and INT_MAX presentations are tolerated.
    start(setupWith({"01", "02"}, {{"01", INT_MIN}}, INT_MIN, INT_MAX));
    present(challenge.presentFirstMove());
    runOutOfTime();
    ASSERT_EQ(challenge.moveTimedOut(), Step::NextMove);  // no try left: 01 leaves
    EXPECT_EQ(challenge.moveList(), (Moves{"02"}));
    present(challenge.presentNextMove());
    EXPECT_EQ(challenge.movePassed(), Step::Complete);  // any count below 1 completes at once
}

TEST_F(LivenessChallengeTest, DrawsBeforeAnySetUpUseTheDefaultMovesAndFoldBadIndices) {
    draws.picks = {7};  // out of range for five moves: folded to 7 % 5
    const auto first = challenge.presentFirstMove();
    ASSERT_TRUE(first);
    EXPECT_EQ(draws.listSizes, (std::vector<std::size_t>{5}));
    EXPECT_EQ(first->move, "03");  // the defaults are 05, 04, 03, 03, 02
}

TEST(LivenessChallengeRandom, TheSystemSourceDrawsEveryIndexInRange) {
    // The draws are random, so the test only checks that 300 of them stay below 3 and reach every
    // index.
    const auto draw = LivenessChallenge::systemRandom();
    std::vector<int> seen(3);
    for (int i = 0; i < 300; ++i) {
        const std::size_t index = draw(3);
        ASSERT_LT(index, 3u);
        ++seen[index];
    }
    for (int count : seen) EXPECT_GT(count, 0);
    // A one-item list can only yield index 0.
    EXPECT_EQ(draw(1), 0u);
}

TEST_F(LivenessChallengeTest, TheCountdownMayRunOnOneThreadWhileAnotherDecides) {
    // The main queue lowers the bar while the capture queue tests it and decides.
    start(setupWith({"01", "02"}, {{"01", 2}, {"02", 2}}));
    present(challenge.presentFirstMove());
    // Stands in for the main queue, processing the 100 frames while this thread keeps testing
    // timedOut and reading the text.
    std::thread main([this] {
        for (int frame = 0; frame < 100; ++frame) challenge.frameProcessed();
    });
    while (!challenge.timedOut()) challenge.currentMoveText();
    // Joining waits for the counting thread to finish before the time-out is decided. With two
    // tries each, the first time-out leads to NextMove.
    main.join();
    EXPECT_EQ(challenge.moveTimedOut(), Step::NextMove);
}
