/*
 * Drives the selfie screen's matching request end to end against a local sandbox service: each
 * test points the request somewhere, presents the screen with document photos, passes the blink
 * challenge with scripted frames, then checks what the sandbox received and what the test receiver
 * was handed. SelfieMatchingTest starts the sandbox after the shared fixture's setup and stops it
 * only after that fixture's teardown. Tests wait on the receiver's result count while still
 * feeding frames, as a camera would while the answer is awaited. Tests that loop over rounds
 * dismiss the screen and drain the main queue between them, and count deliveries across rounds
 * because the receiver's count keeps growing.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <nlohmann/json.hpp>

#include "SandboxServer.h"
#include "core/ParametersAnswer.h"
#include "core/SdkSetting.h"
#include "orvid/OrvIdConfigure.h"
#include "unit/selfie_screen/SelfieScreenTestSupport.h"

namespace orvid::selfietest {
namespace {

// The path the sandbox records matching requests under; sandbox.url of it is the address the
// screen is pointed at.
const char* const kMatchingPath = "/compare_multi_doc_vs_selfie";

// Every byte starts at 255, then the first byte of each 4-byte pixel is set to `blue`, so photos
// made with different values differ in content.
Image plainImage(int width, int height, std::uint8_t blue) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 255);
    for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i] = blue;
    return Image(width, height, 4, std::move(pixels));
}

// Two photo lists of two photos each.
FacePhotoMap documentPhotos() {
    // Four photos with distinct blue values; the slow-answer test expects them sent as doc_1_1,
    // doc_1_2, doc_2_1 and doc_2_2.
    return {{"front", {{plainImage(40, 50, 10), 0.7}, {plainImage(40, 50, 20), 0.9}}},
            {"passport", {{plainImage(40, 50, 30), 0.8}, {plainImage(40, 50, 40), 0.2}}}};
}

class SelfieMatchingTest : public SelfieScreenTest {
protected:
    void SetUp() override {
        SelfieScreenTest::SetUp();
        std::string error;
        // A sandbox that fails to start aborts the test with the server's own error text.
        ASSERT_TRUE(sandbox.start(&error)) << error;
    }
    void TearDown() override {
        // The screen's fixture is torn down while the sandbox is still listening; the sandbox
        // stops last.
        SelfieScreenTest::TearDown();
        sandbox.stop();
    }

    // Passes the blink move with the test's frames; the request then starts on the main queue.
    void passBlink() {
        perform(twoBlinks());
        feed();
        // Tests that wait for a request assume the challenge already passed here.
        ASSERT_TRUE(screen->challenge().isComplete());
    }
    // Hands frames, as a camera goes on doing while the answer is awaited, until `count` results.
    bool waitForResults(std::size_t count, int timeoutMs = 5000) {
        return processEventsUntil(
            [&] {
                // Frames are fed on every poll, not once, since the screen is still taking frames
                // while the answer is awaited; false means the time-out passed first.
                feed();
                return receiver->results() >= count;
            },
            timeoutMs);
    }

    sandbox::SandboxServer sandbox;
};

// Configures this process from the service, as a run does before its session.
bool configureFrom(const sandbox::SandboxServer& service, const std::string& token) {
    // Token and parameter address are set before loading, so the load reads this service's
    // parameters.
    SdkSetting::shared().token.set(token);
    SdkSetting::shared().paramServerUrl.set(service.url("/get_parameters"));
    // The promise is shared with the callback so it stays alive if the load reports after the
    // 20-second wait has given up.
    auto loaded = std::make_shared<std::promise<bool>>();
    auto outcome = loaded->get_future();
    OrvIdConfigure::shared().loadAndConfigure(
        [loaded](bool success, std::optional<OrvIdError>) { loaded->set_value(success); });
    // True only when the callback came within 20 seconds and reported success.
    return outcome.wait_for(std::chrono::seconds(20)) == std::future_status::ready && outcome.get();
}

// Two runs on one Documents folder: the selfie goes to the matching address of the configuration
// this run loaded, with its token, though another run stored its own before the session was set up
// and this process loaded another while the session ran.
TEST_F(SelfieMatchingTest, TheSelfieGoesToTheServiceWhoseConfigurationThisRunLoaded) {
    // A second service whose configuration competes with the first.
    sandbox::SandboxServer other;
    std::string error;
    ASSERT_TRUE(other.start(&error)) << error;
    ASSERT_TRUE(configureFrom(sandbox, "TOKEN-A"));

    // The other service's parameters, with their own timestamp, are stored as another run would
    // store them, before this session is set up.
    nlohmann::json othersAnswer = other.defaultParameters()["response_data"];
    othersAnswer["timestamp"] = 1717000005555;
    std::string problem;
    const auto answer = ParametersAnswer::read(othersAnswer, problem);
    ASSERT_TRUE(answer) << problem;
    ASSERT_TRUE(answer->store());

    setUpAndPresent(documentPhotos());
    // The process reloads from the other service, with TOKEN-B, while the session runs.
    ASSERT_TRUE(configureFrom(other, "TOKEN-B"));
    passBlink();
    ASSERT_TRUE(waitForResults(1));

    // Exactly one request, at the first service with TOKEN-A; the other received none.
    const auto requests = sandbox.received(kMatchingPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].field("token").value_or("<none>"), "TOKEN-A");
    EXPECT_TRUE(other.received(kMatchingPath).empty());
}

// The camera is a still picture delivering frames by itself, so frames keep polling while the
// slow answer is awaited.
TEST_F(SelfieMatchingTest, SlowAnswerIsDeliveredOnceAfterTheCameraStoppedWithEveryPhotoSent) {
    TemporaryStore::selfieService("01", "", sandbox.url(kMatchingPath));
    const std::string picture = store.directory() + "/face.jpg";
    {
        // The block closes the stream, so the JPEG is complete on disk before the capture source
        // reads it.
        const auto jpeg = plainImage(1280, 720, 128).toJpeg();
        std::ofstream(picture, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    }
    CaptureSource source = CaptureSource::fromFiles({picture});
    // One still repeated a million times, so frames never run out while the 400 ms answer is
    // awaited.
    source.framesPerStill = 1000000;
    source.stillRate = 100;
    screen->setCaptureSource(source);
    sandbox::Behaviour slow;
    slow.delay = 400ms;
    sandbox.setMatchingBehaviour(slow);
    // The detector is scripted with two blinks, so the challenge passes from the source's own
    // frames without passBlink.
    detector->script(twoBlinks());

    setUpAndPresent(documentPhotos());
    ASSERT_TRUE(processEventsUntil([&] { return receiver->results() > 0; }, 10000));
    // 300 ms more after the first result, so a second delivery would show in the count.
    processEventsFor(300);

    EXPECT_EQ(receiver->results(), 1u);
    EXPECT_FALSE(receiver->cameraRunningAtAnyCall());
    EXPECT_TRUE(receiver->allOnMainThread());
    const auto result = receiver->last();
    // The delivered result is the very object the screen holds.
    ASSERT_EQ(result, screen->faceRecData());
    EXPECT_TRUE(result->antispoofingStatus());
    EXPECT_EQ(result->antispoofingCheck(), (std::map<std::string, bool>{{"01_1", true}}));
    ASSERT_TRUE(result->matchingResult().has_value());
    EXPECT_EQ(nlohmann::json::parse(*result->matchingResult())["status_code"], "000");
    EXPECT_EQ(nlohmann::json::parse(*result->matchingResult())["response_data"]["decision"], "match");
    // The kept buffer and its crop, turned upright.
    EXPECT_EQ(result->selfieImage().width(), 540);
    EXPECT_EQ(result->selfieImage().height(), 960);
    EXPECT_FALSE(result->croppedSelfieImage().empty());
    EXPECT_GT(result->croppedSelfieImage().height(), result->croppedSelfieImage().width());
    ASSERT_TRUE(screen->loadingView());
    EXPECT_TRUE(screen->loadingView()->animatedImage().has_value());
    EXPECT_EQ(screen->loadingView()->geometry().center(), screen->imageView()->rect().center());

    const auto requests = sandbox.received(kMatchingPath);
    ASSERT_EQ(requests.size(), 1u);
    std::vector<std::string> files;
    // Only JPEG parts are counted as files; they are sorted because the test does not depend on
    // part order.
    for (const auto& part : requests[0].parts)
        if (part.contentType == "image/jpeg") files.push_back(part.name);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"doc_1_1", "doc_1_2", "doc_2_1", "doc_2_2", "slf"}));
    EXPECT_EQ(requests[0].field("product_id"), "02");
    EXPECT_EQ(requests[0].field("guid"), "session-1");
}

// A host that must keep the selfie before it leaves (writes it) is asked once the challenge has
// passed, on the main queue, with the selfie in the result and before the request starts; when it
// could not keep it, nothing is sent and the result reaches it at once, without an answer.
TEST_F(SelfieMatchingTest, TheHostIsAskedBeforeTheRequestAndMayKeepItBack) {
    TemporaryStore::selfieService("01", "", sandbox.url(kMatchingPath));
    std::size_t delivered = 0;
    // First round the host refuses to keep the selfie, second it keeps it.
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "kept" : "not kept");
        // Taken per round, since the sandbox's received log keeps what earlier rounds sent.
        const std::size_t requestsBefore = sandbox.received(kMatchingPath).size();
        int asked = 0;
        bool selfieWhenAsked = false;
        bool onMainQueue = false;
        std::size_t requestsWhenAsked = 0;
        // Records how often it was asked, whether both selfie images were there, the thread, and
        // the request count then; that count equalling requestsBefore shows it was asked before
        // sending.
        receiver->beforeMatching = [&](const std::shared_ptr<OrvIdFaceRecResult>& result) {
            ++asked;
            selfieWhenAsked = !result->selfieImage().empty() && !result->croppedSelfieImage().empty();
            onMainQueue = dispatch::MainQueue::shared().isMainThread();
            requestsWhenAsked = sandbox.received(kMatchingPath).size();
            return kept;
        };
        setUpAndPresent(documentPhotos());
        passBlink();
        ASSERT_TRUE(waitForResults(delivered + 1));
        ++delivered;
        // Extra frames and a drained queue, so a late second delivery or request would show.
        feed(10);
        drainMainQueue();
        // A kept selfie is sent; wait up to 5 s for the request to arrive.
        if (kept) ASSERT_TRUE(sandbox.waitForReceived(kMatchingPath, requestsBefore + 1, 5s));

        EXPECT_EQ(receiver->results(), delivered);
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(selfieWhenAsked);
        EXPECT_TRUE(onMainQueue);
        EXPECT_EQ(requestsWhenAsked, requestsBefore);
        EXPECT_EQ(sandbox.received(kMatchingPath).size(), requestsBefore + (kept ? 1 : 0));
        EXPECT_EQ(receiver->last()->matchingResult().has_value(), kept);
        EXPECT_TRUE(receiver->last()->antispoofingStatus());
        EXPECT_FALSE(receiver->cameraRunningAtAnyCall());
        if (!kept) EXPECT_FALSE(screen->loadingView()) << "nothing is awaited";
        // Dismissed and drained so the next round starts on a fresh setup.
        screen->dismissScreen();
        drainMainQueue();
    }
    // The callback captures this loop's locals by reference, which are gone after the loop.
    receiver->beforeMatching = nullptr;
}

// Each case sets how the sandbox answers and lists only the keys the delivered answer is checked
// for; other keys may differ.
TEST_F(SelfieMatchingTest, EveryAnswerOrFailureOfTheServiceReachesTheHostAsTheClientStoredIt) {
    TemporaryStore::selfieService("01", "", sandbox.url(kMatchingPath));
    struct Case {
        std::string name;
        nlohmann::json behaviour;
        nlohmann::json expected;  // the keys the delivered answer must hold
    };
    const std::vector<Case> cases{
        {"mismatch",
         {{"patch", {{"response_data", {{"decision", "mismatch"}, {"matching_score", "0.12"}}}}}},
         {{"status_code", "000"}, {"response_data", {{"decision", "mismatch"}, {"matching_score", "0.12"}}}}},
        {"error status",
         {{"mode", "status"},
          {"status_code", "105"},
          {"status_label", "Expired token"},
          {"http_status", 401}},
         {{"status_code", "105"}, {"status_label", "Expired token"}}},
        {"dropped", {{"mode", "drop"}}, {{"status_code", "999"}}},
        {"empty",
         {{"mode", "empty"}},
         {{"status_code", "999"}, {"status_label", "Could not get any response"}}},
        {"not json",
         {{"mode", "text"}},
         {{"status_code", "998"}, {"status_label", "OrvID could not understande the response"}}},
    };
    std::size_t delivered = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // The sandbox's matching behaviour is replaced for each case; its received log is not
        // cleared, as the final count of one request per case shows.
        ASSERT_TRUE(sandbox.applyControl({{"reset", true}, {"matching", c.behaviour}}, error)) << error;
        setUpAndPresent(documentPhotos());
        passBlink();
        ASSERT_TRUE(waitForResults(delivered + 1));
        ++delivered;
        feed(10);
        drainMainQueue();
        EXPECT_EQ(receiver->results(), delivered);
        const auto answer = receiver->last()->matchingResult();
        ASSERT_TRUE(answer.has_value());
        const auto answerJson = nlohmann::json::parse(*answer);
        // Only the expected keys are compared; a failure names the key.
        for (const auto& [key, value] : c.expected.items()) EXPECT_EQ(answerJson[key], value) << key;
        screen->dismissScreen();
        drainMainQueue();
    }
    // One request per case, even when the service drops or answers badly.
    EXPECT_EQ(sandbox.received(kMatchingPath).size(), cases.size());
}

TEST_F(SelfieMatchingTest, UnusableAddressEndsTheWaitWithTheErrorMapWithoutFurtherFrames) {
    // An address with no scheme or host: nothing reaches the sandbox, and the result comes within
    // 3 s with status 999.
    TemporaryStore::selfieService("01", "", "compare_multi_doc_vs_selfie");
    setUpAndPresent(documentPhotos());
    passBlink();
    ASSERT_TRUE(processEventsUntil([&] { return receiver->results() > 0; }, 3000));
    EXPECT_EQ(nlohmann::json::parse(*receiver->last()->matchingResult())["status_code"], "999");
    EXPECT_TRUE(sandbox.received(kMatchingPath).empty());
}

TEST_F(SelfieMatchingTest, LateAnswerOfAnEarlierSetUpIsNeverDelivered) {
    TemporaryStore::selfieService("01", "", sandbox.url(kMatchingPath));
    sandbox::Behaviour slow;
    // The answer is delayed past the dismissal, so it arrives while the second setup runs.
    slow.delay = 800ms;
    sandbox.setMatchingBehaviour(slow);
    setUpAndPresent(documentPhotos());
    passBlink();
    // Waits for the request at the sandbox, or for the screen to report it no longer sent.
    ASSERT_TRUE(sandbox.waitForReceived(kMatchingPath, 1, 3000ms) ||
                processEventsUntil([&] { return !screen->ismatchingSent(); }));
    processEventsFor(50);
    const auto first = screen->faceRecData();
    screen->dismissScreen();
    drainMainQueue();

    // The default behaviour answers the second setup without delay.
    sandbox.setMatchingBehaviour({});
    setUpAndPresent({{"front", {{plainImage(40, 50, 50), 0.5}}}});
    const auto second = screen->faceRecData();
    ASSERT_NE(first, second);
    // Twelve rounds of a frame and 100 ms, about 1.2 s, cover the 800 ms delay; the blink is not
    // passed yet, so nothing should be sent or delivered.
    for (int i = 0; i < 12; ++i) {  // the first answer comes and goes meanwhile
        feed();
        processEventsFor(100);
    }
    EXPECT_EQ(receiver->results(), 0u);
    EXPECT_FALSE(first->matchingResult().has_value());
    EXPECT_FALSE(second->matchingResult().has_value());

    // Only now does the second setup pass; exactly one result follows, the second object, with a
    // match answer.
    passBlink();
    ASSERT_TRUE(waitForResults(1));
    processEventsFor(200);
    EXPECT_EQ(receiver->results(), 1u);
    EXPECT_EQ(receiver->last(), second);
    EXPECT_EQ(nlohmann::json::parse(*second->matchingResult())["response_data"]["decision"], "match");
}

}  // namespace
}  // namespace orvid::selfietest
