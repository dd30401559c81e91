// The recognizer reads a frame's lines on a pool of instances: whatever the pool's size, it gives
// the same lines, with the same boxes, in the same order. Small frames, so that the test also runs
// under ThreadSanitizer. The zone lines are read with the zone model beside the page's pieces.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <opencv2/imgproc.hpp>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CardRenderer.h"
#include "platform/image/ImageCv.h"
#include "platform/text/RecognizerConfig.h"
#include "platform/text/RecognizerPool.h"
#include "platform/text/TesseractRecognizer.h"

namespace orvid {
namespace {

struct NamedFrame {
    const char* name;
    Image image;
};

// A card straight on, and the same card turned by three degrees (levelled before it is read, its
// boxes put back) with a little blur, at a size quick enough for the sanitizer.
std::vector<NamedFrame> frames() {
    const Image straight = testing::renderCardFrame(960, 540).image;
    cv::Mat turned;
    const cv::Mat mat = toMat(straight);
    const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(480, 270), 3.0, 1.0);
    cv::warpAffine(mat, turned, turn, mat.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    cv::GaussianBlur(turned, turned, cv::Size(3, 3), 0.7);
    return {{"straight card", straight}, {"card turned by 3 degrees", fromMat(turned)}};
}

std::string describe(const RecognizedLine& line) {
    return "\"" + line.text + "\" at (" + std::to_string(line.box.x) + ", " + std::to_string(line.box.y) +
           ", " + std::to_string(line.box.width) + ", " + std::to_string(line.box.height) + ")";
}

std::vector<std::string> linesOf(const std::vector<RecognizedBlock>& blocks) {
    std::vector<std::string> lines;
    for (std::size_t block = 0; block < blocks.size(); ++block)
        for (const auto& line : blocks[block].lines)
            lines.push_back(std::to_string(block) + ": " + describe(line));
    return lines;
}

template <typename A, typename B>
std::vector<std::pair<A, B>> combinations(const std::vector<A>& first, const std::vector<B>& second) {
    std::vector<std::pair<A, B>> all;
    for (const auto& a : first)
        for (const auto& b : second) all.emplace_back(a, b);
    return all;
}

// The page layout's zone lines are read with the zone model, not as pieces: the frames hold a
// zone, so that what the zone model reads is compared too.
bool holdsZoneLine(const std::vector<RecognizedBlock>& blocks) {
    for (const auto& block : blocks)
        for (const auto& line : block.lines)
            if (line.text.find("<<<") != std::string::npos) return true;
    return false;
}

std::shared_ptr<TextRecognizer> recognizerOfThreads(int threads) {
    RecognizerConfig::shared().setupRecognizer();
    auto settings = RecognizerConfig::shared().settings();
    settings.threads = threads;
    return makeTesseractRecognizerWith(settings);
}

TEST(PooledRecognition, PoolsOfOneAndFourReadTheSameLinesInTheSameOrder) {
    unsetenv("ORVID_RECOGNIZER_THREADS");  // the settings choose the pool here
    const auto single = recognizerOfThreads(1);
    const auto pooled = recognizerOfThreads(4);
    // The second look beside the first reading, and after it when an anchor is missing.
    const std::vector<std::vector<std::string>> anchorSets{{}, {"royaumedumaroc", "filsde"}};
    for (const auto& [frame, anchors] : combinations(frames(), anchorSets)) {
        SCOPED_TRACE(frame.name + std::string(anchors.empty() ? "" : ", an anchor missing"));
        single->setAnchors(anchors);
        pooled->setAnchors(anchors);
        const auto alone = single->process(frame.image);
        // Twice: a second frame finds the pool's instances holding the first one's state.
        for (int reading = 0; reading < 2; ++reading) {
            const auto shared = pooled->process(frame.image);
            ASSERT_TRUE(alone && shared);
            ASSERT_FALSE(alone->empty());
            EXPECT_TRUE(holdsZoneLine(*alone));
            EXPECT_EQ(linesOf(*alone), linesOf(*shared));
            ASSERT_EQ(alone->size(), shared->size());
            for (std::size_t block = 0; block < alone->size(); ++block) {
                EXPECT_EQ((*alone)[block].text, (*shared)[block].text);
                EXPECT_EQ((*alone)[block].box, (*shared)[block].box);
            }
        }
    }
}

std::shared_ptr<TextRecognizer> recognizerOf(int threads, double timeLimit) {
    RecognizerConfig::shared().setupRecognizer();
    auto settings = RecognizerConfig::shared().settings();
    settings.threads = threads;
    settings.timeLimit = timeLimit;
    return makeTesseractRecognizerWith(settings);
}

// A frame whose time runs out is not read at all, whichever step or piece of the pool its time ran
// out in: the recognizer gives nothing and says it ran out of time, or gives the whole reading an
// unbounded one gives. Its pool stops every piece and reads the next frame the same way. A time of
// a microsecond runs out at once; a tenth of a second or so, somewhere in the reading as it may.
TEST(PooledRecognition, AFrameThatRunsOutOfTimeGivesNothingAndThePoolReadsTheNextFrame) {
    unsetenv("ORVID_RECOGNIZER_THREADS");
    const Image frame = frames().front().image;
    const auto whole = recognizerOf(1, 3600)->process(frame);
    ASSERT_TRUE(whole && !whole->empty());
    for (const auto& [threads, timeLimit] : std::vector<std::pair<int, double>>{{1, 1e-6}, {3, 0.15}}) {
        SCOPED_TRACE("pool of " + std::to_string(threads) + ", " + std::to_string(timeLimit) + " s");
        const auto recognizer = recognizerOf(threads, timeLimit);
        for (int reading = 0; reading < 2; ++reading) {
            const auto read = recognizer->process(frame);
            if (timeLimit < 1e-3) {
                EXPECT_FALSE(read.has_value());
                EXPECT_TRUE(recognizer->ranOutOfTime());
            } else if (recognizer->ranOutOfTime()) {
                EXPECT_FALSE(read.has_value());
            } else {
                ASSERT_TRUE(read.has_value());
                EXPECT_EQ(linesOf(*read), linesOf(*whole));
            }
        }
    }
}

TEST(PooledRecognition, EveryItemIsReadOnceAndEachWorkerKeepsItsThread) {
    for (int size : {1, 3}) {
        SCOPED_TRACE("pool of " + std::to_string(size));
        RecognizerPool pool(size);
        EXPECT_EQ(pool.size(), size);
        std::mutex mutex;
        std::map<int, std::set<std::thread::id>> threadsOfWorker;
        for (std::size_t count : {0u, 1u, 2u, 50u}) {
            std::vector<std::atomic<int>> readings(count);
            std::vector<std::size_t> order;
            std::vector<std::size_t> callersItems;
            pool.run(count, [&](std::size_t item, int worker) {
                std::lock_guard lock(mutex);
                ++readings[item];
                order.push_back(item);
                if (worker == 0) callersItems.push_back(item);
                threadsOfWorker[worker].insert(std::this_thread::get_id());
            });
            for (const auto& reading : readings) EXPECT_EQ(reading, 1);
            // The caller starts with item 0; the pool's threads may finish items of their own first.
            if (count > 0) {
                ASSERT_FALSE(callersItems.empty());
                EXPECT_EQ(callersItems.front(), 0u);
            }
            if (size == 1) {
                for (std::size_t item = 0; item < order.size(); ++item) EXPECT_EQ(order[item], item);
            }
        }
        EXPECT_EQ(threadsOfWorker[0], std::set{std::this_thread::get_id()});
        for (const auto& [worker, threads] : threadsOfWorker) {
            EXPECT_LT(worker, size);
            EXPECT_EQ(threads.size(), 1u) << "worker " << worker;
        }
    }
}

// Each worker of the pool's own loads its recognizer instance in its setup: a run must not wait for
// a worker still loading, a worker whose load failed must take no item, and each worker's items
// must run on the thread that loaded its instance.
TEST(PooledRecognition, WorkersTakeItemsOnlyOnceTheirSetupSucceededAndRunsDoNotWaitForIt) {
    std::mutex mutex;
    std::condition_variable released;
    bool loaded = false;
    std::map<int, std::thread::id> setupThread;
    {
        // Worker 1 loads until released, worker 2 fails to load, worker 3 is ready at once.
        RecognizerPool pool(4, [&](int worker) {
            std::unique_lock lock(mutex);
            setupThread[worker] = std::this_thread::get_id();
            if (worker == 1) released.wait(lock, [&] { return loaded; });
            return worker != 2;
        });
        auto runItems = [&](std::size_t count) {
            std::map<int, int> itemsOfWorker;
            std::vector<std::atomic<int>> readings(count);
            pool.run(count, [&](std::size_t item, int worker) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                std::lock_guard lock(mutex);
                ++readings[item];
                ++itemsOfWorker[worker];
                if (worker > 0) EXPECT_EQ(setupThread.at(worker), std::this_thread::get_id());
            });
            for (const auto& reading : readings) EXPECT_EQ(reading, 1);
            return itemsOfWorker;
        };
        const auto whileLoading = runItems(40);
        EXPECT_EQ(whileLoading.count(1), 0u);
        EXPECT_EQ(whileLoading.count(2), 0u);
        {
            std::lock_guard lock(mutex);
            loaded = true;
        }
        released.notify_all();
        bool joined = false;
        for (int attempt = 0; attempt < 100 && !joined; ++attempt) {
            const auto afterLoading = runItems(100);
            EXPECT_EQ(afterLoading.count(2), 0u);
            joined = afterLoading.count(1) > 0;
        }
        EXPECT_TRUE(joined) << "the worker that finished loading took no item";
    }
    EXPECT_EQ(setupThread.size(), 3u);  // each thread of the pool's own set up once
}

// The pool never holds more instances than the cores the process may use (its thread pinned to
// two here, whatever the machine has): each instance holds its own models and copy of the frame,
// and ORVID_RECOGNIZER_THREADS=64 on six cores took 2.4 GB.
TEST(PooledRecognition, PoolSizeComesFromTheEnvironmentThenTheSettingThenTheCoresAndIsBoundByThem) {
    cpu_set_t machine;
    ASSERT_EQ(sched_getaffinity(0, sizeof(machine), &machine), 0);
    if (CPU_COUNT(&machine) < 2) GTEST_SKIP() << "this process may use a single core";
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int core = 0; core < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++core)
        if (CPU_ISSET(core, &machine)) CPU_SET(core, &two);
    ASSERT_EQ(sched_setaffinity(0, sizeof(two), &two), 0);

    struct Case {
        const char* environment;  // nullptr: unset
        int setting;
        int size;
    };
    const Case cases[] = {
        {nullptr, 1, 1},
        {nullptr, 2, 2},
        {nullptr, 6, 2},
        {nullptr, 64, 2},
        {nullptr, 0, 2},  // the cores, at most 4
        {"1", 6, 1},
        {"2", 1, 2},
        {"64", 1, 2},
        // not a number of 1 or more: the setting decides
        {"0", 1, 1},
        {"-3", 1, 1},
        {"two", 1, 1},
        {"2x", 6, 2},
        {"", 1, 1},
    };
    for (const Case& c : cases) {
        if (c.environment) setenv("ORVID_RECOGNIZER_THREADS", c.environment, 1);
        else unsetenv("ORVID_RECOGNIZER_THREADS");
        EXPECT_EQ(RecognizerPool::configuredSize(c.setting), c.size)
            << "ORVID_RECOGNIZER_THREADS \"" << (c.environment ? c.environment : "(unset)") << "\", setting "
            << c.setting;
    }
    unsetenv("ORVID_RECOGNIZER_THREADS");
    ASSERT_EQ(sched_setaffinity(0, sizeof(machine), &machine), 0);
}

}  // namespace
}  // namespace orvid
