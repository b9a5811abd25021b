/*
 * Waits on the main thread by running the main run loop in short slices and testing a condition
 * after each. The other waits all go through runMainLoopUntil and differ in the condition they
 * hand it. Deadlines come from the steady clock, so a virtual clock that stands still cannot
 * stretch them.
 */
#include "tests/peers/MainLoop.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/Foundation/URLConnection.h"
#include "Platform/Foundation/TransferEngine.h"

#include <atomic>
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace peers {

bool runMainLoopUntil(const std::function<bool()>& condition, double seconds) {
    base::assertMainThread();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::atomic<bool> waiting{true};
    // Posts an empty block now and then, so that a slice returns even when the clock stands still.
    std::thread ticker([&] {
        while (waiting.load()) {
            base::RunLoop::main().perform([] {});
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // Tested before the first slice, so a condition that already holds returns true even with zero
    // seconds.
    bool met = condition();
    while (!met && std::chrono::steady_clock::now() < deadline) {
        base::RunLoop::main().runForSlice(0.05, true);
        met = condition();
    }
    waiting.store(false);
    // The ticker uses `waiting` by reference, so it must have ended before this frame goes.
    ticker.join();
    return met;
}

bool runMainLoopThroughPosted(double seconds) {
    base::assertMainThread();
    // Shared with the block, which may still be queued, and run later, when the wait has timed
    // out.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    base::RunLoop::main().perform([ran] { ran->store(true); });
    return runMainLoopUntil([&] { return ran->load(); }, seconds);
}

bool waitForExchangesAwaitingAnswer(size_t count, double seconds) {
    base::assertMainThread();
    return runMainLoopUntil(
        [&] {
            auto exchanges = base::detail::runningURLExchanges();
            return static_cast<size_t>(std::count_if(exchanges.begin(), exchanges.end(), [](const auto& exchange) {
                       return exchange.awaitingAnswer;
                   })) >= count;
        },
        seconds);
}

bool waitForExchangesToSeeTheClock(double seconds) {
    base::assertMainThread();
    // Read once: later moves of the clock do not raise the mark. With no exchange running, the
    // condition holds at once.
    const double now = base::Clock::now();
    return runMainLoopUntil(
        [&] {
            auto exchanges = base::detail::runningURLExchanges();
            return std::all_of(exchanges.begin(), exchanges.end(),
                               [&](const auto& exchange) { return exchange.timeOutCheckedAt >= now; });
        },
        seconds);
}

bool runMainLoopAndClockUntil(base::VirtualClock& clock, const std::function<bool()>& condition) {
    base::assertMainThread();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        // Each round takes about 50 ms of real time, so 20 seconds give at most some 400 rounds,
        // or 0.4 seconds of virtual time.
        if (runMainLoopUntil(condition, 0.05)) return true;
        clock.advance(0.001);
    }
    // The last advance came after the last test, so the condition gets one more.
    return condition();
}

}  // namespace peers
