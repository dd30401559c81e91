#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <thread>
#include <vector>

#include "Clips.h"
#include "platform/capture/CaptureSession.h"

using namespace orvid;
using namespace capture_test;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

namespace {

// What the consumer saw: the frame numbers in order, whether handlers ever overlapped or ran off
// the capture queue, and the ends of input.
class Consumer {
public:
    explicit Consumer(std::chrono::milliseconds work = 0ms) : work_(work) {}

    CaptureConfiguration configuration(CaptureSession& session, std::string label = "ocr.serial.queue") {
        session_ = &session;
        CaptureConfiguration configuration;
        configuration.queueLabel = std::move(label);
        configuration.onFrame = [this](const Image& frame) { onFrame(frame); };
        configuration.onInputEnd = [this] {
            std::lock_guard lock(mutex_);
            ++ends_;
            endedAfter_ = numbers_.size();
            changed_.notify_all();
        };
        return configuration;
    }

    // Runs inside the handler at the given call (counted from 0).
    void atCall(std::size_t call, std::function<void()> action) {
        actionCall_ = call;
        action_ = std::move(action);
    }

    bool waitForEnd(std::chrono::seconds limit = 20s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return ends_ > 0; });
    }
    bool waitForCalls(std::size_t calls, std::chrono::seconds limit = 20s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return numbers_.size() >= calls; });
    }

    std::vector<int> numbers() const {
        std::lock_guard lock(mutex_);
        return numbers_;
    }
    int ends() const {
        std::lock_guard lock(mutex_);
        return ends_;
    }
    std::size_t endedAfter() const {
        std::lock_guard lock(mutex_);
        return endedAfter_;
    }
    bool overlapped() const { return overlapped_; }
    bool offQueue() const { return offQueue_; }
    bool active() const { return active_ > 0; }
    Image lastFrame() const {
        std::lock_guard lock(mutex_);
        return last_;
    }

private:
    void onFrame(const Image& frame) {
        if (active_.fetch_add(1) != 0) overlapped_ = true;
        auto queue = session_->captureQueue();
        if (!queue || !queue->isCurrent()) offQueue_ = true;
        std::size_t call = 0;
        {
            std::lock_guard lock(mutex_);
            call = numbers_.size();
            numbers_.push_back(frameNumber(frame));
            last_ = frame;
        }
        changed_.notify_all();
        if (work_ > 0ms) std::this_thread::sleep_for(work_);
        if (action_ && call == actionCall_) action_();
        active_.fetch_sub(1);
        changed_.notify_all();
    }

    std::chrono::milliseconds work_;
    CaptureSession* session_ = nullptr;
    std::size_t actionCall_ = 0;
    std::function<void()> action_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> numbers_;
    Image last_;
    int ends_ = 0;
    std::size_t endedAfter_ = 0;
    std::atomic<int> active_{0};
    std::atomic<bool> overlapped_{false};
    std::atomic<bool> offQueue_{false};
};

bool strictlyIncreasing(const std::vector<int>& numbers) {
    for (std::size_t i = 1; i < numbers.size(); ++i) {
        if (numbers[i] <= numbers[i - 1]) return false;
    }
    return true;
}

std::vector<int> countingTo(int count) {
    std::vector<int> numbers(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) numbers[static_cast<std::size_t>(i)] = i;
    return numbers;
}

class CaptureSessionTest : public ::testing::Test {
protected:
    std::string clip(int frames, double fps = 30) {
        const std::string path =
            writeCodedClip(dir_, "clip" + std::to_string(clips_++) + ".avi", frames, fps);
        if (path.empty()) ADD_FAILURE() << "OpenCV cannot write an MJPG clip";
        return path;
    }
    static CaptureSource fileAt(const std::string& path, double speed) {
        CaptureSource source = CaptureSource::fromFiles({path});
        source.speed = speed;
        return source;
    }

    TempDir dir_;
    int clips_ = 0;
};

}  // namespace

TEST_F(CaptureSessionTest, FramesArriveInOrderOnTheNamedQueueAtTheFilesRateThenTheEndOnce) {
    CaptureSession session(fileAt(clip(30), 1.0));
    Consumer consumer;
    const CaptureSetup setup = session.configure(consumer.configuration(session, "sample buffer"));
    ASSERT_TRUE(setup.ok()) << setup.error;
    EXPECT_EQ(setup.frameSize, (FrameSize{128, 96}));
    EXPECT_DOUBLE_EQ(setup.frameRate, 30.0);
    EXPECT_EQ(session.captureQueue()->label(), "sample buffer");
    EXPECT_FALSE(session.isRunning());

    const auto start = SteadyClock::now();
    session.startRunning();
    EXPECT_TRUE(session.isRunning());
    ASSERT_TRUE(consumer.waitForEnd());
    const auto elapsed = SteadyClock::now() - start;

    const auto numbers = consumer.numbers();
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers.front(), 0);
    EXPECT_TRUE(strictlyIncreasing(numbers));
    EXPECT_FALSE(consumer.overlapped());
    EXPECT_FALSE(consumer.offQueue());
    // Real time: the 30th frame is not handed out before 29/30 s.
    EXPECT_GE(elapsed, 950ms);
    EXPECT_EQ(session.statistics().delivered + session.statistics().dropped, 30u);
    EXPECT_EQ(consumer.lastFrame().channels(), 4);

    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(consumer.ends(), 1);
    EXPECT_EQ(consumer.endedAfter(), numbers.size());
    EXPECT_FALSE(session.isRunning());
    session.startRunning();  // the input has ended: nothing more
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(consumer.numbers().size(), numbers.size());
    EXPECT_EQ(consumer.ends(), 1);
}

TEST_F(CaptureSessionTest, SpeedZeroWaitsForTheConsumerAndDropsNothing) {
    CaptureSession session(fileAt(clip(40), 0.0));
    Consumer consumer(3ms);
    ASSERT_TRUE(session.configure(consumer.configuration(session)).ok());
    session.startRunning();
    ASSERT_TRUE(consumer.waitForEnd());
    EXPECT_EQ(consumer.numbers(), countingTo(40));
    EXPECT_EQ(session.statistics().dropped, 0u);
    EXPECT_FALSE(consumer.overlapped());
}

// Rewrites the frame rate an MJPG AVI declares (its main header's microseconds per frame, its
// stream header's scale and rate) to `framesPerMillionSeconds` / 1e6 frames a second.
bool declareRate(const std::string& path, std::uint32_t framesPerMillionSeconds) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto put = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
    };
    const std::size_t mainHeader = bytes.find("avih"), streamHeader = bytes.find("strh");
    if (mainHeader == std::string::npos || streamHeader == std::string::npos) return false;
    put(mainHeader + 8, 0xffffffffu);                     // microseconds per frame: as long as it can say
    put(streamHeader + 8 + 20, 1000000);                  // scale
    put(streamHeader + 8 + 24, framesPerMillionSeconds);  // rate
    file.seekp(0);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

TEST_F(CaptureSessionTest, AFileDeclaringATinyRateIsStillPlayedInRealTimeWithoutStalling) {
    const std::string path = clip(3);
    ASSERT_TRUE(declareRate(path, 1));  // one frame every million seconds
    CaptureSession session(fileAt(path, 1.0));
    Consumer consumer;
    const CaptureSetup setup = session.configure(consumer.configuration(session));
    ASSERT_TRUE(setup.ok()) << setup.error;
    EXPECT_LT(setup.frameRate, 0.01);  // the file's word is read...
    session.startRunning();
    ASSERT_TRUE(consumer.waitForEnd(10s));  // ...but no frame waits more than a second
    EXPECT_EQ(consumer.numbers(), countingTo(3));
}

// The screens' end-to-end tests slow their clips down far below a frame a second, so that an
// instrumented build judges every frame: the floor of one frame a second is the file's, not theirs.
TEST_F(CaptureSessionTest, ADeliverySlowedBelowAFrameASecondIsAsSlowAsAsked) {
    CaptureSession session(fileAt(clip(3), 0.02));  // 30 frames a second slowed fifty times
    Consumer consumer;
    ASSERT_TRUE(session.configure(consumer.configuration(session)).ok());
    const auto start = SteadyClock::now();
    session.startRunning();
    ASSERT_TRUE(consumer.waitForEnd(20s));
    EXPECT_GE(SteadyClock::now() - start, 2 * 1000ms / 30 * 50 - 50ms);
    EXPECT_EQ(consumer.numbers(), countingTo(3));
}

TEST_F(CaptureSessionTest, ASpeedFactorShortensTheClipsTime) {
    CaptureSession session(fileAt(clip(60), 4.0));  // two seconds of video at four times real time
    Consumer consumer;
    ASSERT_TRUE(session.configure(consumer.configuration(session)).ok());
    const auto start = SteadyClock::now();
    session.startRunning();
    ASSERT_TRUE(consumer.waitForEnd());
    const auto elapsed = SteadyClock::now() - start;
    EXPECT_GE(elapsed, 59 * 1000ms / 30 / 4 - 20ms);
    EXPECT_LT(elapsed, 1500ms);
    EXPECT_TRUE(strictlyIncreasing(consumer.numbers()));
}

// The frames a busy handler misses are dropped, like a camera's late frames: the next one it
// gets is a fresh frame, not the one after its last.
TEST_F(CaptureSessionTest, ASlowHandlerMakesFramesDropNeverQueueNorOverlap) {
    CaptureSession session(fileAt(clip(30), 1.0));
    Consumer consumer(100ms);
    ASSERT_TRUE(session.configure(consumer.configuration(session)).ok());
    session.startRunning();
    ASSERT_TRUE(consumer.waitForEnd());
    const auto numbers = consumer.numbers();
    EXPECT_GE(numbers.size(), 3u);
    EXPECT_LE(numbers.size(), 20u);
    EXPECT_TRUE(strictlyIncreasing(numbers));
    EXPECT_FALSE(consumer.overlapped());
    const auto statistics = session.statistics();
    EXPECT_EQ(statistics.delivered, numbers.size());
    EXPECT_EQ(statistics.delivered + statistics.dropped, 30u);
    int skips = 0;
    for (std::size_t i = 1; i < numbers.size(); ++i) skips += numbers[i] - numbers[i - 1] > 1;
    EXPECT_GE(skips, static_cast<int>(numbers.size()) / 2);
    EXPECT_EQ(consumer.ends(), 1);
}

TEST_F(CaptureSessionTest, StillPicturesAreEachHeldForTheirFramesAtTheirRate) {
    const std::vector<cv::Scalar> colours{{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}};
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        paths.push_back(writeSolidPicture(dir_, "still" + std::to_string(i) + ".png", colours[i]));
    }
    // The picture each frame of a run shows, and how long the run took.
    auto run = [&](double speed, std::vector<int>& seen) {
        CaptureSource source = CaptureSource::fromFiles(paths);
        source.framesPerStill = 4;
        source.stillRate = 60;
        source.speed = speed;
        std::mutex mutex;
        CaptureSession session(source);
        Consumer consumer;
        CaptureConfiguration configuration = consumer.configuration(session);
        configuration.onFrame = [&](const Image& frame) {
            const cv::Scalar colour = meanColour(frame, cv::Rect(0, 0, frame.width(), frame.height()));
            std::lock_guard lock(mutex);
            for (std::size_t i = 0; i < colours.size(); ++i) {
                if (cv::norm(colour - colours[i]) < 10) seen.push_back(static_cast<int>(i));
            }
        };
        const CaptureSetup setup = session.configure(configuration);
        EXPECT_TRUE(setup.ok()) << setup.error;
        EXPECT_DOUBLE_EQ(setup.frameRate, 60.0);
        const auto start = SteadyClock::now();
        session.startRunning();
        EXPECT_TRUE(consumer.waitForEnd());
        std::lock_guard lock(mutex);
        return SteadyClock::now() - start;
    };
    std::vector<int> everyFrame, inRealTime;
    run(0.0, everyFrame);
    EXPECT_EQ(everyFrame, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}));
    // Twelve frames at 60 per second: the last is due at 11/60 s.
    EXPECT_GE(run(1.0, inRealTime), 180ms);
    EXPECT_TRUE(std::is_sorted(inRealTime.begin(), inRealTime.end()));
    ASSERT_FALSE(inRealTime.empty());
    EXPECT_EQ(inRealTime.back(), 2);
}

TEST_F(CaptureSessionTest, StopFromInsideTheHandlerEndsDeliveryAndAStartGoesOnWhereItStopped) {
    CaptureSession session(fileAt(clip(30), 0.0));
    Consumer consumer;
    std::atomic<bool> stopReturned{false};
    consumer.atCall(5, [&] {
        session.stopRunning();
        stopReturned = true;
    });
    ASSERT_TRUE(session.configure(consumer.configuration(session)).ok());
    session.startRunning();
    ASSERT_TRUE(consumer.waitForCalls(6));
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(stopReturned);
    EXPECT_FALSE(session.isRunning());
    EXPECT_EQ(consumer.numbers(), countingTo(6));
    EXPECT_EQ(consumer.ends(), 0);

    session.startRunning();
    ASSERT_TRUE(consumer.waitForEnd());
    EXPECT_EQ(consumer.numbers(), countingTo(30));
    EXPECT_EQ(consumer.ends(), 1);
}

TEST_F(CaptureSessionTest, StopFromOutsideIsPromptWaitsForTheRunningHandlerAndEndsDelivery) {
    CaptureSession session(fileAt(clip(300), 1.0));  // ten seconds of video
    Consumer consumer(60ms);
    ASSERT_TRUE(session.configure(consumer.configuration(session)).ok());
    session.startRunning();
    ASSERT_TRUE(consumer.waitForCalls(3));
    const auto start = SteadyClock::now();
    session.stopRunning();
    EXPECT_LT(SteadyClock::now() - start, 2s);
    EXPECT_FALSE(consumer.active());
    EXPECT_FALSE(session.isRunning());
    const std::size_t calls = consumer.numbers().size();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(consumer.numbers().size(), calls);
    EXPECT_EQ(consumer.ends(), 0);
}

// A screen may keep the capture queue after dropping the session; a frame already posted to it
// must then find the session stopped, not a freed one.
TEST_F(CaptureSessionTest, AQueueKeptAfterTheSessionRunsNoHandler) {
    std::shared_ptr<dispatch::SerialQueue> kept;
    std::atomic<int> calls{0};
    std::atomic<bool> destroyed{false};
    std::atomic<bool> lateCall{false};
    {
        CaptureSession session(fileAt(clip(300), 0.0));
        CaptureConfiguration configuration;
        configuration.queueLabel = "ocr.serial.queue";
        configuration.onFrame = [&](const Image&) {
            if (destroyed) lateCall = true;
            ++calls;
        };
        ASSERT_TRUE(session.configure(configuration).ok());
        kept = session.captureQueue();
        kept->suspend();  // frames posted now stay on the queue
        session.startRunning();
        std::this_thread::sleep_for(50ms);
    }
    destroyed = true;
    kept->resume();
    kept->sync([] {});
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(lateCall);
}

TEST_F(CaptureSessionTest, TheSelfieLayoutHandsTheFrontCamerasBuffer) {
    // An upright portrait picture with a red band across its top.
    cv::Mat upright(640, 360, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::rectangle(upright, cv::Rect(0, 0, 360, 60), cv::Scalar(0, 0, 255), cv::FILLED);
    const std::string path = dir_.file("portrait.png");
    ASSERT_TRUE(cv::imwrite(path, upright));
    CaptureSource source = CaptureSource::fromFiles({path});
    source.framesPerStill = 2;
    source.speed = 0;
    CaptureSession session(source);
    Consumer consumer;
    CaptureConfiguration configuration = consumer.configuration(session, "sample buffer");
    configuration.layout = FrameLayout::SelfieBuffer;
    const CaptureSetup setup = session.configure(configuration);
    ASSERT_TRUE(setup.ok()) << setup.error;
    EXPECT_EQ(setup.frameSize, (FrameSize{960, 540}));
    session.startRunning();
    ASSERT_TRUE(consumer.waitForEnd());
    const Image frame = consumer.lastFrame();
    ASSERT_EQ(frame.width(), 960);
    ASSERT_EQ(frame.height(), 540);
    ASSERT_EQ(frame.channels(), 4);
    EXPECT_LT(cv::norm(meanColour(frame, cv::Rect(0, 0, 80, 540)) - cv::Scalar(0, 0, 255, 255)),
              10);  // top → left
    EXPECT_LT(cv::norm(meanColour(frame, cv::Rect(100, 0, 860, 540)) - cv::Scalar(255, 255, 255, 255)), 10);
}

namespace {

// A consumer that hands its frames on, as the screens do: the handler returns at once and the
// word that it is ready for the next frame comes later, from a thread of its own, or never.
class HandingOnConsumer {
public:
    HandingOnConsumer(CaptureSession& session, std::optional<std::chrono::milliseconds> wordAfter,
                      std::chrono::milliseconds work = 0ms)
        : session_(session), wordAfter_(wordAfter), work_(work), worker_([this] { giveWords(); }) {}
    ~HandingOnConsumer() {
        {
            std::lock_guard lock(mutex_);
            quitting_ = true;
        }
        changed_.notify_all();
        worker_.join();
    }

    CaptureConfiguration configuration() {
        CaptureConfiguration configuration;
        configuration.queueLabel = "ocr.serial.queue";
        configuration.consumerSaysWhenReady = true;
        configuration.onFrame = [this](const Image& frame) {
            {
                std::lock_guard lock(mutex_);
                if (awaitingWord_) earlyFrames_++;
                awaitingWord_ = true;
                numbers_.push_back(frameNumber(frame));
            }
            changed_.notify_all();
            if (work_ > 0ms) std::this_thread::sleep_for(work_);
        };
        configuration.onInputEnd = [this] {
            std::lock_guard lock(mutex_);
            ++ends_;
            changed_.notify_all();
        };
        return configuration;
    }

    // From now on the word follows each frame after this delay (at once for a frame in hand).
    void giveWordsAfter(std::chrono::milliseconds delay) {
        {
            std::lock_guard lock(mutex_);
            wordAfter_ = delay;
        }
        changed_.notify_all();
    }

    bool waitFor(const std::function<bool()>& condition, std::chrono::seconds limit = 20s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, condition);
    }
    bool waitForEnd() {
        return waitFor([this] { return ends_ > 0; });
    }
    bool waitForFrames(std::size_t count) {
        return waitFor([&] { return numbers_.size() >= count; });
    }
    std::vector<int> numbers() const {
        std::lock_guard lock(mutex_);
        return numbers_;
    }
    int ends() const {
        std::lock_guard lock(mutex_);
        return ends_;
    }
    // Frames handed before the word about the one before.
    int earlyFrames() const {
        std::lock_guard lock(mutex_);
        return earlyFrames_;
    }

private:
    void giveWords() {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [this] { return quitting_ || (awaitingWord_ && wordAfter_); });
            if (quitting_) return;
            const auto delay = *wordAfter_;
            lock.unlock();
            std::this_thread::sleep_for(delay);
            lock.lock();
            awaitingWord_ = false;
            session_.readyForNextFrame();
        }
    }

    CaptureSession& session_;
    std::optional<std::chrono::milliseconds> wordAfter_;
    std::chrono::milliseconds work_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> numbers_;
    bool awaitingWord_ = false;
    bool quitting_ = false;
    int earlyFrames_ = 0;
    int ends_ = 0;
    std::thread worker_;
};

}  // namespace

// The consumer takes longer over each frame than the clip's frame interval (45 ms against 33 ms),
// and its handler returns at once: every frame still comes, in order, each after its word.
TEST_F(CaptureSessionTest, AFileReadAtTheConsumersPaceWaitsForItsWordAndDropsNothing) {
    CaptureSession session(fileAt(clip(20), 0.0));
    HandingOnConsumer consumer(session, 45ms);
    ASSERT_TRUE(session.configure(consumer.configuration()).ok());
    session.startRunning();
    ASSERT_TRUE(consumer.waitForEnd());
    EXPECT_EQ(consumer.numbers(), countingTo(20));
    EXPECT_EQ(consumer.earlyFrames(), 0);
    EXPECT_EQ(session.statistics().dropped, 0u);
    EXPECT_EQ(session.statistics().delivered, 20u);
    EXPECT_EQ(consumer.ends(), 1);
}

// A consumer that ignores its frames for a while (a screen changing moves, or finished) never
// says it is ready: the reader waits, a stop wakes it, and a start goes on once the word comes.
TEST_F(CaptureSessionTest, AStopWakesAReaderWaitingForTheWordAndAStartGoesOnAfterIt) {
    CaptureSession session(fileAt(clip(10), 0.0));
    HandingOnConsumer consumer(session, std::nullopt);
    ASSERT_TRUE(session.configure(consumer.configuration()).ok());
    session.startRunning();
    ASSERT_TRUE(consumer.waitForFrames(1));
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(consumer.numbers(), countingTo(1));

    auto stopped = std::async(std::launch::async, [&] { session.stopRunning(); });
    ASSERT_EQ(stopped.wait_for(5s), std::future_status::ready) << "the waiting reader was not woken";
    EXPECT_FALSE(session.isRunning());
    EXPECT_EQ(consumer.ends(), 0);

    session.startRunning();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(consumer.numbers(), countingTo(1));  // still no word about frame 0
    consumer.giveWordsAfter(0ms);
    ASSERT_TRUE(consumer.waitForEnd());
    EXPECT_EQ(consumer.numbers(), countingTo(10));
    EXPECT_EQ(consumer.earlyFrames(), 0);
}

// A file played in real time is paced by its clock, like a camera, whatever the consumer says:
// no word comes, yet the frames go on, and those a busy handler misses are dropped.
TEST_F(CaptureSessionTest, AFilePlayedInRealTimeIgnoresTheWordAndStillDrops) {
    CaptureSession session(fileAt(clip(30), 1.0));
    HandingOnConsumer consumer(session, std::nullopt, 100ms);
    ASSERT_TRUE(session.configure(consumer.configuration()).ok());
    session.startRunning();
    ASSERT_TRUE(consumer.waitForEnd());
    const auto numbers = consumer.numbers();
    EXPECT_GE(numbers.size(), 3u);
    EXPECT_TRUE(strictlyIncreasing(numbers));
    const auto statistics = session.statistics();
    EXPECT_GT(statistics.dropped, 0u);
    EXPECT_EQ(statistics.delivered + statistics.dropped, 30u);
}
