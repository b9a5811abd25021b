/*
 * Checks how an operation queue orders, limits, cancels and lends out its work. Tests that need an
 * operation caught in the middle use a pair of events: the operation sets one when it starts and
 * then blocks on the other until the test lets it go. Results are read after the queue has been
 * waited for or, on the main queue, after the virtual clock has been advanced.
 */
#include "Platform/Foundation/OperationQueue.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Thread.h"
#include "tests/Platform/Foundation/RuntimeTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using base::BlockOperation;
using base::Operation;
using base::OperationQueue;
using runtime_testing::Event;

TEST(OperationQueue, WithOneAtATimeRunsOperationsInTheOrderAdded) {
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    for (int i = 0; i < 8; ++i) {
        queue.addOperation([&, i] {
            int now = ++running;
            int seen = mostAtOnce.load();
            // Raises the maximum without losing a higher value from another thread: a failed
            // exchange reloads `seen`, and the loop ends once that is no smaller than `now`.
            while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {}
            // Gives a second worker the chance to overlap, should the queue ever allow one.
            std::this_thread::yield();
            {
                // Keeps the list intact even if operations did overlap, so that such a failure
                // shows up in the checks and not as a data race.
                std::lock_guard lock(mutex);
                order.push_back(i);
            }
            --running;
        });
    }
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(mostAtOnce.load(), 1);
    EXPECT_EQ(queue.operationCount(), 0u);
}

TEST(OperationQueue, CancelAllDropsPendingOperationsAndLetsTheRunningOneFinishMarkedCancelled) {
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    Event started, release;
    std::atomic<bool> sawCancelled{false};
    std::atomic<bool> ranToItsEnd{false};
    auto running = std::make_shared<BlockOperation>([&](Operation& operation) {
        started.set();
        release.wait();
        // Read after the release, and so after the cancel: a running operation is only marked, and
        // has to look at the mark itself.
        sawCancelled = operation.isCancelled();
        ranToItsEnd = true;
    });
    queue.addOperation(running);
    std::atomic<int> laterRan{0};
    std::vector<std::shared_ptr<BlockOperation>> pending;
    for (int i = 0; i < 3; ++i) {
        pending.push_back(std::make_shared<BlockOperation>([&] { ++laterRan; }));
        queue.addOperation(pending.back());
    }
    // The cancel must find this operation running; if it had not started yet, it would be dropped
    // like the pending ones.
    ASSERT_TRUE(started.wait());

    queue.cancelAllOperations();
    EXPECT_TRUE(running->isCancelled());
    EXPECT_TRUE(running->isExecuting());
    // The three pending operations leave the count at once, finished without having run; only the
    // running one remains.
    EXPECT_EQ(queue.operationCount(), 1u);
    for (const auto& operation : pending) {
        EXPECT_TRUE(operation->isCancelled());
        EXPECT_TRUE(operation->isFinished());
    }

    release.set();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(ranToItsEnd.load());
    EXPECT_TRUE(sawCancelled.load());
    EXPECT_TRUE(running->isFinished());
    EXPECT_EQ(laterRan.load(), 0);

    Event afterwards;
    queue.addOperation([&] { afterwards.set(); });
    EXPECT_TRUE(afterwards.wait()) << "the queue keeps working after a cancel";
    queue.waitUntilAllOperationsAreFinished();
}

TEST(OperationQueue, RunsWorkOnTheCallersThreadOnlyWhereItCouldStartItAtOnce) {
    // `taken`: the queue's one place held by an operation that waits, with another queued behind it.
    const struct {
        long places;
        bool taken;
        bool runs;
    } cases[] = {{1, false, true}, {-1, false, true}, {1, true, false}, {0, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.places << (c.taken ? " taken" : ""));
        OperationQueue queue;
        queue.setMaxConcurrentOperationCount(c.places);
        Event started, release;
        std::atomic<bool> queuedRan{false};
        if (c.taken) {
            queue.addOperation([&] {
                started.set();
                release.wait();
            });
            // Makes sure the place is held before the next operation is queued behind it.
            ASSERT_TRUE(started.wait());
            queue.addOperation([&] { queuedRan = true; });
        }
        const auto caller = std::this_thread::get_id();
        bool onCaller = false, current = false;
        size_t counted = 0;
        // The block runs inside this call or not at all, so plain locals can carry its results.
        const bool ran = queue.runHereIfFree([&] {
            onCaller = std::this_thread::get_id() == caller;
            current = queue.isCurrent();
            counted = queue.operationCount();
        });
        EXPECT_EQ(ran, c.runs);
        EXPECT_EQ(onCaller, c.runs);
        EXPECT_EQ(current, c.runs) << "inside, it is one of the queue's operations";
        EXPECT_EQ(counted, c.runs ? 1u : 0u);
        EXPECT_FALSE(queue.isCurrent());
        // Without this the operation holding the place would block for good, and the wait below
        // with it.
        release.set();
        if (c.places != 0) queue.waitUntilAllOperationsAreFinished();
        // Where the place was held, the operation queued behind it still gets its turn after the
        // release.
        EXPECT_EQ(queuedRan.load(), c.taken);
    }
    bool mainRan = false;
    // Refused even though the caller is on the main thread.
    EXPECT_FALSE(OperationQueue::mainQueue()->runHereIfFree([&] { mainRan = true; }));
    EXPECT_FALSE(mainRan) << "the main queue's work runs on the main run loop only";
}

TEST(OperationQueue, MainQueueRunsOperationsOnTheMainRunLoop) {
    base::VirtualClock clock;
    std::vector<bool> onMain;
    Event added;
    std::thread helper([&] {
        OperationQueue::mainQueue()->addOperation([&] { onMain.push_back(base::Thread::isMainThread()); });
        added.set();
    });
    ASSERT_TRUE(added.wait());
    helper.join();
    // Adding from another thread runs nothing by itself: the operation waits for the main run
    // loop's turn.
    EXPECT_TRUE(onMain.empty());
    clock.advance(0);
    EXPECT_EQ(onMain, std::vector<bool>{true});
    // True on the main thread even outside an operation, unlike the ordinary queue above, which is
    // current only inside one.
    EXPECT_TRUE(OperationQueue::mainQueue()->isCurrent());
}

}  // namespace
