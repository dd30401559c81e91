/*
 * Tests QtMainQueue, which binds the shared dispatch::MainQueue to the Qt GUI thread. It checks
 * that tasks posted from any thread run there in posting order, that delayed tasks wait their
 * time, and that only the GUI thread can bind. It also checks that unbinding returns the queue to
 * being pumped by hand through runUntil. Log records the order tasks ran in and counts any that
 * ran off the GUI thread.
 */
#include <QThread>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "ViewTestSupport.h"
#include "platform/queue/MainQueue.h"
#include "ui/QtMainQueue.h"

using namespace orvid;
using namespace std::chrono_literals;
using orvid::test::waitFor;

namespace {
class QtMainQueueTest : public orvid::test::ViewTest {
protected:
    // The queue is a process-wide singleton, so the binding and any pending tasks are cleared here
    // so they cannot carry into the next test.
    void TearDown() override {
        QtMainQueue::unbind();
        dispatch::MainQueue::shared().drain();
        ViewTest::TearDown();
    }

    // Off-thread runs are counted rather than asserted inside the task, and the mutex keeps order
    // intact even if a task does run elsewhere.
    struct Log {
        std::mutex mutex;
        std::vector<int> order;
        std::atomic<int> offGuiThread{0};
        void add(int n) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++offGuiThread;
            std::lock_guard lock(mutex);
            order.push_back(n);
        }
        std::size_t size() {
            std::lock_guard lock(mutex);
            return order.size();
        }
    };
};
}  // namespace

TEST_F(QtMainQueueTest, TasksPostedFromAnyThreadRunOnTheGuiThreadInOrder) {
    auto& queue = dispatch::MainQueue::shared();
    Log log;
    queue.async([&] { log.add(0); });  // posted before the binding: handed over by it
    ASSERT_TRUE(QtMainQueue::bind());
    EXPECT_TRUE(queue.isMainThread());
    std::thread poster([&] {
        EXPECT_FALSE(queue.isMainThread());
        // i is captured by value, so the 200 tasks append 1..200 after the pre-binding 0, making
        // 201 entries in all.
        for (int i = 1; i <= 200; ++i) queue.async([&log, i] { log.add(i); });
    });
    poster.join();
    ASSERT_TRUE(waitFor([&] { return log.size() == 201; }));
    EXPECT_EQ(log.offGuiThread, 0);
    std::vector<int> expected(201);
    for (int i = 0; i <= 200; ++i) expected[i] = i;
    EXPECT_EQ(log.order, expected);
}

TEST_F(QtMainQueueTest, DelayedTasksRunWhenDueNotBefore) {
    auto& queue = dispatch::MainQueue::shared();
    QtMainQueue::bind();
    Log log;
    const auto posted = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point ranAt;
    // Posted before the plain task yet expected second; ranAt minus posted must be at least 80 ms.
    queue.asyncAfter(80ms, [&] {
        ranAt = std::chrono::steady_clock::now();
        log.add(2);
    });
    queue.async([&] { log.add(1); });
    ASSERT_TRUE(waitFor([&] { return log.size() == 2; }));
    EXPECT_EQ(log.order, (std::vector<int>{1, 2}));
    EXPECT_GE(ranAt - posted, 80ms);
    EXPECT_EQ(log.offGuiThread, 0);
}

TEST_F(QtMainQueueTest, OnlyTheGuiThreadCanBindIt) {
    bool bound = true;
    // bound starts true, so false proves bind() ran and refused.
    std::thread other([&] { bound = QtMainQueue::bind(); });
    other.join();
    EXPECT_FALSE(bound);
}

TEST_F(QtMainQueueTest, UnbindingHandsTheQueueBackToPumping) {
    auto& queue = dispatch::MainQueue::shared();
    QtMainQueue::bind();
    orvid::test::spin(10);  // the hand-over the binding posted
    QtMainQueue::unbind();
    Log log;
    queue.async([&] { log.add(1); });
    // The Qt event loop runs for 30 ms here, and the task must stay pending throughout.
    orvid::test::spin(30);
    EXPECT_EQ(log.size(), 0u) << "the Qt event loop must no longer run the queue's tasks";
    // runUntil pumps the queue on this thread until the predicate holds or 1000 ms pass.
    EXPECT_TRUE(queue.runUntil([&] { return log.size() == 1; }, 1000ms));
}
