/*
 * Checks that a block handed over from any thread runs on the main thread and has finished before
 * the call returns. On the main thread it runs directly; from a worker it needs the main loop to
 * be turning.
 */
#include "Norvella/Utility/QRNMainThreadWait.h"

#include "Platform/Foundation/Thread.h"
#include "tests/peers/MainLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(QRNMainThreadWait, RunsAtOnceOnTheMainThreadAndElsewhereWaitsForTheMainThreadToRunIt) {
    bool ranOnMain = false;
    qrn::QRNRunOnMainThreadAndWait([&] { ranOnMain = base::Thread::isMainThread(); });
    EXPECT_TRUE(ranOnMain) << "run before the call returned";

    std::atomic<bool> blockOnMain{false};
    std::atomic<bool> returnedAfterBlock{false};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        qrn::QRNRunOnMainThreadAndWait([&] { blockOnMain = base::Thread::isMainThread(); });
        returnedAfterBlock = blockOnMain.load();
        done = true;
    });
    // The loop has to run before the join: joining first would block the main thread while the
    // worker waits for it.
    EXPECT_TRUE(peers::runMainLoopUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(blockOnMain);
    EXPECT_TRUE(returnedAfterBlock) << "the worker went on only once the block had run";
}

}  // namespace
