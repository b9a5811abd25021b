#include "Platform/Foundation/Dispatch.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Thread.h"
#include "tests/Platform/Foundation/RuntimeTesting.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace base::dispatch;
using runtime_testing::Event;

TEST(Dispatch, MainQueueBlocksRunOnTheMainRunLoopInOrder) {
    base::VirtualClock clock;
    std::vector<int> ran;
    Event posted;
    std::thread helper([&] {
        for (int i = 0; i < 3; ++i) async(mainQueue(), [&ran, i] { ran.push_back(i); });
        posted.set();
    });
    ASSERT_TRUE(posted.wait());
    helper.join();
    EXPECT_TRUE(ran.empty());
    clock.advance(0);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

TEST(Dispatch, AfterHonoursTheClockOnMainAndGlobalQueues) {
    base::VirtualClock clock;
    bool mainRan = false;
    Event globalRan;
    std::atomic<bool> globalOffMain{false};
    after(2.0, mainQueue(), [&] { mainRan = true; });
    after(2.0, globalQueue(), [&] {
        globalOffMain = !base::Thread::isMainThread();
        globalRan.set();
    });
    clock.advance(1.5);
    EXPECT_FALSE(mainRan);
    EXPECT_FALSE(globalRan.isSet());
    clock.advance(0.5);
    EXPECT_TRUE(mainRan);
    ASSERT_TRUE(globalRan.wait());
    EXPECT_TRUE(globalOffMain.load());
}

TEST(Dispatch, GlobalBlocksThatWaitOnEachOtherDoNotStarve) {
    // The first block holds its worker until the second has run: the pool must not queue the
    // second behind it.
    Event secondRan, firstDone;
    std::atomic<bool> firstSawSecond{false};
    async(globalQueue(Priority::Default), [&] {
        firstSawSecond = secondRan.wait();
        firstDone.set();
    });
    async(globalQueue(Priority::Background), [&] { secondRan.set(); });
    ASSERT_TRUE(firstDone.wait(10.0));
    EXPECT_TRUE(firstSawSecond.load());
}

TEST(Dispatch, GlobalBlocksThatHoldEveryWorkerStillLetALaterBlockRun) {
    // Every worker the pool keeps waits for the block queued after them: only a worker added for
    // the stall can run it.
    // Held by the blocks too: one that counts itself released may still be running when the last
    // one lets the test end.
    struct Shared {
        size_t holders = detail::globalWantedWorkerCount();
        Event lastRan;
        std::atomic<size_t> released{0};
        Event allReleased;
    };
    auto shared = std::make_shared<Shared>();
    for (size_t i = 0; i < shared->holders; ++i) {
        async(globalQueue(), [shared] {
            if (shared->lastRan.wait(10.0) && ++shared->released == shared->holders) shared->allReleased.set();
        });
    }
    async(globalQueue(), [shared] { shared->lastRan.set(); });
    ASSERT_TRUE(shared->allReleased.wait(10.0));
}

TEST(Dispatch, ABurstOfGlobalBlocksStartsNoWorkerPerBlock) {
    const size_t before = std::max(detail::globalWorkerCount(), detail::globalWantedWorkerCount());
    constexpr int Blocks = 2000;
    std::atomic<int> done{0};
    Event allDone;
    for (int i = 0; i < Blocks; ++i) {
        async(globalQueue(i % 2 ? Priority::Default : Priority::Low), [&] {
            if (++done == Blocks) allDone.set();
        });
    }
    ASSERT_TRUE(allDone.wait(10.0));
    // A worker added because every worker was held up by the machine's load is no fault.
    EXPECT_LE(detail::globalWorkerCount(), before + 2);
}

// A worker started from a named thread would otherwise show up under that thread's name.
TEST(Dispatch, GlobalWorkersCarryTheirOwnName) {
    std::string seen;
    Event ran;
    std::thread creator([&] {
        ::pthread_setname_np(::pthread_self(), "url-transfers");
        async(globalQueue(), [&] {
            char name[16] = {};
            ::pthread_getname_np(::pthread_self(), name, sizeof name);
            seen = name;
            ran.set();
        });
    });
    creator.join();
    ASSERT_TRUE(ran.wait(10.0));
    EXPECT_EQ(seen, "global-queue");
}

TEST(Dispatch, TheGlobalQueuesAreEmptyOnlyOnceTheirLastBlockEnded) {
    Event release;
    std::atomic<bool> ended{false};
    async(globalQueue(), [&] {
        release.wait(10.0);
        ended = true;
    });
    EXPECT_FALSE(detail::waitUntilGlobalQueuesEmpty(0.05)) << "a block still runs";
    release.set();
    ASSERT_TRUE(detail::waitUntilGlobalQueuesEmpty(10.0));
    EXPECT_TRUE(ended.load());
}

TEST(Dispatch, OnceRunsItsBlockOnceAcrossThreads) {
    OnceFlag flag;
    std::atomic<int> runs{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([&] { once(flag, [&] { ++runs; }); });
    for (auto& thread : threads) thread.join();
    once(flag, [&] { ++runs; });
    EXPECT_EQ(runs.load(), 1);
}

TEST(Dispatch, SemaphoreCountsSignalsAndTimesOut) {
    Semaphore semaphore(2);
    EXPECT_TRUE(semaphore.wait(0));
    EXPECT_TRUE(semaphore.wait(0));
    EXPECT_FALSE(semaphore.wait(0));
    EXPECT_FALSE(semaphore.signal()) << "nobody was waiting";
    EXPECT_TRUE(semaphore.wait(0));

    Semaphore handOver(0);
    Event waiting;
    std::thread waiter([&] {
        waiting.set();
        EXPECT_TRUE(handOver.wait());
    });
    ASSERT_TRUE(waiting.wait());
    handOver.signal();
    waiter.join();
}

}  // namespace
