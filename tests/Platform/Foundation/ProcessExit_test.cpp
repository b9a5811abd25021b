// The exit steps: every kind of thread the platform starts ends, and whatever waited on one
// returns. The steps run once a process, so each case runs in a child of its own.

#include "Platform/Foundation/ProcessExit.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Foundation/URLConnection.h"
#include "Platform/Foundation/URLError.h"
#include "tests/peers/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using peers::LoopbackServer;
using peers::RecordedRequest;
using peers::Reply;

bool eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 1000 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}

// A request in flight on a queue worker, a worker waiting for the main thread (which runs no more
// blocks), a thread in its run loop: after the steps each of them has returned, and new work is
// refused.
void exitWithEverythingUnderWay() {
    LoopbackServer held([](const RecordedRequest&) { return Reply::text("late").hold(); });
    std::atomic<long> requestError{0};
    std::atomic<bool> waitedForMain{false};
    std::atomic<bool> queuedRan{false};
    base::dispatch::async(base::dispatch::globalQueue(), [&] {
        base::ErrorPtr error;
        base::URLConnection::sendSynchronousRequest(base::URLRequest(held.baseURL() + "/held"), nullptr, &error);
        requestError = error ? error->code() : 0;
    });
    auto queue = std::make_shared<base::OperationQueue>();
    queue->setMaxConcurrentOperationCount(1);
    std::atomic<bool> firstStarted{false};
    queue->addOperation([&] {
        firstStarted = true;
        base::performOnMainThread([] {}, true);
        waitedForMain = true;
    });
    auto looping = base::Thread::make("looping", [] { base::RunLoop::current().run(); });
    looping->start();
    if (!held.waitForRequests(1) || !eventually([&] { return firstStarted.load() && looping->isExecuting(); }))
        std::_Exit(3);

    base::runExitSteps();

    if (requestError != base::URLErrorCancelled) std::_Exit(4);
    if (!waitedForMain) std::_Exit(5);
    if (!looping->isFinished()) std::_Exit(6);
    // Work handed in from now on is dropped, and counts as finished for whoever waits.
    queue->addOperation([&] { queuedRan = true; });
    queue->waitUntilAllOperationsAreFinished();
    if (queuedRan) std::_Exit(7);
    // Nothing here has used the delayed-block thread yet: asking for it now drops the block
    // instead of waiting for a thread that will never start (a hang ends the test on its limit).
    base::dispatch::after(0.01, base::dispatch::globalQueue(), [&] { queuedRan = true; });
    base::ErrorPtr late;
    base::URLConnection::sendSynchronousRequest(base::URLRequest(held.baseURL() + "/late"), nullptr, &late);
    if (!late || late->code() != base::URLErrorCancelled) std::_Exit(8);
    std::_Exit(base::isExiting() ? 0 : 9);
}

TEST(ProcessExit, EveryKindOfPlatformThreadEndsAndItsWaitersReturn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWithEverythingUnderWay(), ::testing::ExitedWithCode(0), "");
}

// A step's handle that goes before the exit takes its step along; one added later runs.
TEST(ProcessExit, AStepRunsOnceUnlessItsHandleWentFirst) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int ran = 0;
            {
                base::ExitStep gone(base::ExitStage::Storage, [&] { ran += 100; });
            }
            base::ExitStep kept(base::ExitStage::Storage, [&] { ++ran; });
            base::runExitSteps();
            base::runExitSteps();
            std::_Exit(ran == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
