#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/queue/MainQueue.h"
#include "platform/queue/OperationQueue.h"
#include "platform/queue/SerialQueue.h"

using namespace orvid::dispatch;
using namespace std::chrono_literals;

namespace {
struct Recorder {
    std::mutex mutex;
    std::vector<int> order;
    void add(int n) {
        std::lock_guard lock(mutex);
        order.push_back(n);
    }
    std::vector<int> get() {
        std::lock_guard lock(mutex);
        return order;
    }
};
}  // namespace

TEST(SerialQueue, RunsTasksInOrderAndDelayedOnesWhenDue) {
    Recorder recorder;
    SerialQueue queue("test.serial");
    queue.asyncAfter(60ms, [&] { recorder.add(3); });
    queue.async([&] { recorder.add(1); });
    queue.async([&] { recorder.add(2); });
    queue.sync([] {});
    EXPECT_EQ(recorder.get(), (std::vector<int>{1, 2}));
    std::this_thread::sleep_for(150ms);
    queue.sync([] {});
    EXPECT_EQ(recorder.get(), (std::vector<int>{1, 2, 3}));
}

// The worker waits for a delayed task while other threads keep posting: the task list grows
// (and moves its entries) during its waits. Every task must run exactly once.
TEST(SerialQueue, ManyThreadsPostingWhileTheWorkerWaitsOnADelayedTask) {
    constexpr int threads = 8, perThread = 300;
    std::atomic<int> ran{0};
    {
        SerialQueue queue("test.stress");
        queue.asyncAfter(40ms, [&] { ++ran; });  // the worker sleeps until this one is due
        std::vector<std::thread> posters;
        for (int t = 0; t < threads; ++t) {
            posters.emplace_back([&, t] {
                for (int i = 0; i < perThread; ++i) {
                    if ((i + t) % 3 == 0)
                        queue.asyncAfter(std::chrono::milliseconds(1 + i % 7), [&] { ++ran; });
                    else queue.async([&] { ++ran; });
                    if (i % 50 == 0) std::this_thread::yield();
                }
            });
        }
        for (auto& poster : posters) poster.join();
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (ran.load() < threads * perThread + 1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        EXPECT_EQ(queue.pendingCount(), 0u);
    }
    EXPECT_EQ(ran.load(), threads * perThread + 1);
}

TEST(SerialQueue, SuspensionIsCountedAndNeverNegative) {
    Recorder recorder;
    SerialQueue queue("test.suspend");
    queue.resume();  // a resume without a suspend is ignored
    EXPECT_EQ(queue.suspendCount(), 0);
    queue.suspend();
    queue.suspend();
    queue.async([&] { recorder.add(1); });
    queue.resume();
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(recorder.get().empty()) << "still suspended once";
    queue.resume();
    queue.sync([] {});
    EXPECT_EQ(recorder.get(), (std::vector<int>{1}));
}

TEST(SerialQueue, DestroyingDropsTasksNotStarted) {
    std::atomic<int> ran{0};
    {
        SerialQueue queue("test.drop");
        queue.asyncAfter(10s, [&] { ++ran; });
    }
    EXPECT_EQ(ran.load(), 0);
}

// A screen whose last reference goes with a task of its own queue destroys that queue on the
// queue's own thread; the thread must end without touching the queue it belonged to.
TEST(SerialQueue, DestroyedByTheReleaseOfItsOwnTaskEndsCleanly) {
    std::atomic<bool> ran{false};
    auto queue = std::make_shared<SerialQueue>("test.self");
    const std::weak_ptr<SerialQueue> weak = queue;
    queue->asyncAfter(20ms, [keep = queue, &ran] { ran = true; });
    queue.reset();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!weak.expired() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(ran.load());
    std::this_thread::sleep_for(50ms);  // the detached thread ends meanwhile
}

TEST(OperationQueue, DestroyedByTheReleaseOfItsOwnOperationEndsCleanly) {
    std::atomic<bool> ran{false};
    auto queue = std::make_shared<OperationQueue>();
    const std::weak_ptr<OperationQueue> weak = queue;
    queue->addOperation([keep = queue, &ran] {
        std::this_thread::sleep_for(20ms);
        ran = true;
    });
    queue.reset();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!weak.expired() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(ran.load());
    std::this_thread::sleep_for(50ms);
}

TEST(OperationQueue, RunsOneAtATimeAndCancelsWaitingOnes) {
    OperationQueue queue;
    std::atomic<bool> release{false};
    std::atomic<int> running{0}, maxRunning{0}, ran{0};
    auto operation = [&] {
        int now = ++running;
        maxRunning = std::max(maxRunning.load(), now);
        while (!release) std::this_thread::sleep_for(1ms);
        --running;
        ++ran;
    };
    queue.addOperation(operation);
    queue.addOperation(operation);
    queue.addOperation(operation);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(queue.operationCount(), 3);
    queue.cancelAllOperations();
    EXPECT_EQ(queue.operationCount(), 1) << "the running operation is not cancelled";
    release = true;
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(maxRunning.load(), 1);
}

TEST(MainQueue, PumpedByRunUntilAndDrain) {
    auto& main = MainQueue::shared();
    main.drain();
    std::atomic<int> value{0};
    std::thread([&] { main.async([&] { value = 1; }); }).join();
    EXPECT_EQ(value.load(), 0) << "nothing runs until the queue is pumped";
    EXPECT_TRUE(main.runUntil([&] { return value == 1; }, 1s));
    main.asyncAfter(20ms, [&] { value = 2; });
    EXPECT_EQ(main.drain(), 0) << "a delayed task is not due yet";
    EXPECT_TRUE(main.runUntil([&] { return value == 2; }, 1s));
    EXPECT_FALSE(main.runUntil([] { return false; }, 20ms));
}

// A screen host unbinds the queue and destroys its application; a delayed task queued while it was
// bound (a toast's fade, say) must then not be posted to that application when it falls due: that
// crashed `orvid verify` at exit. It waits for the queue's next drain instead.
TEST(MainQueue, ADelayedTaskIsNeverHandedToAPosterUnboundMeanwhile) {
    auto& main = MainQueue::shared();
    std::atomic<bool> unbound{false};
    std::atomic<int> postedAfterUnbind{0};
    main.bind([&](MainQueue::Task) {
        if (unbound) ++postedAfterUnbind;
    });
    std::atomic<bool> ran{false};
    main.asyncAfter(30ms, [&] { ran = true; });
    main.unbind();
    unbound = true;
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(postedAfterUnbind.load(), 0);
    EXPECT_TRUE(main.runUntil([&] { return ran.load(); }, 1s));
}

TEST(MainQueue, BoundQueueHandsTasksToThePoster) {
    auto& main = MainQueue::shared();
    std::mutex mutex;
    std::vector<MainQueue::Task> posted;
    main.bind([&](MainQueue::Task task) {
        std::lock_guard lock(mutex);
        posted.push_back(std::move(task));
    });
    int value = 0;
    main.async([&] { value = 7; });
    std::vector<MainQueue::Task> toRun;
    {
        std::lock_guard lock(mutex);
        toRun.swap(posted);
    }
    for (auto& task : toRun) task();
    main.unbind();
    EXPECT_EQ(value, 7);
}
