#include "Platform/Foundation/RunLoop.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Foundation/Timer.h"
#include "tests/Platform/Foundation/RuntimeTesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace {

using base::RunLoop;
using base::Timer;
using runtime_testing::Event;

class Target : public base::Object {
public:
    int count = 0;
};

class VirtualTime : public ::testing::Test {
protected:
    double elapsed() const { return clock.now() - start; }

    base::VirtualClock clock;
    double start = clock.now();
};

using RunLoopTest = VirtualTime;

TEST_F(RunLoopTest, TimersDelayedPerformsAndDelayedBlocksFireInDueOrderAcrossAJump) {
    std::vector<std::pair<std::string, double>> fired;
    auto note = [&](std::string what) { fired.emplace_back(std::move(what), elapsed()); };

    auto ticker = Timer::scheduled(1.0, true, [&](Timer&) { note("tick"); });
    Timer::scheduled(2.5, false, [&](Timer&) { note("once"); });
    auto target = std::make_shared<Target>();
    base::performAfterDelay(
        target, "show", [&] { note("perform"); }, 1.5);
    base::dispatch::after(0.5, base::dispatch::mainQueue(), [&] { note("after"); });
    RunLoop::main().perform([&] { note("posted"); });
    EXPECT_TRUE(fired.empty()) << "nothing runs before the loop does";

    clock.advance(3.0);
    ticker->invalidate();

    std::vector<std::pair<std::string, double>> expected = {
        {"posted", 0.0}, {"after", 0.5}, {"tick", 1.0}, {"perform", 1.5}, {"tick", 2.0}, {"once", 2.5}, {"tick", 3.0},
    };
    ASSERT_EQ(fired.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(fired[i].first, expected[i].first) << "at " << i;
        EXPECT_NEAR(fired[i].second, expected[i].second, 1e-6) << fired[i].first;
    }
}

TEST_F(RunLoopTest, RepeatingTimerStopsWhenInvalidatedFromItsBlockAndOneShotFiresOnce) {
    int ticks = 0;
    int onces = 0;
    auto ticker = Timer::scheduled(0.25, true, [&](Timer& timer) {
        if (++ticks == 3) timer.invalidate();
    });
    auto once = Timer::scheduled(0.3, false, [&](Timer&) { ++onces; });
    int stepsUntilOnce = 0;
    for (int step = 1; step <= 10 && stepsUntilOnce == 0; ++step) {
        clock.advance(0.1);  // decimal steps must still reach the due time
        if (onces == 1) stepsUntilOnce = step;
    }
    clock.advance(5.0);
    EXPECT_EQ(stepsUntilOnce, 3);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(onces, 1);
    EXPECT_FALSE(ticker->isValid());
    EXPECT_FALSE(once->isValid());
}

TEST_F(RunLoopTest, CancellingByTargetSelectorAndObjectRemovesOnlyMatchingRequests) {
    auto a = std::make_shared<Target>();
    auto b = std::make_shared<Target>();
    auto argument = std::make_shared<Target>();
    auto other = std::make_shared<Target>();
    struct Case {
        const char* title;
        std::function<void()> cancel;
        std::vector<std::string> fired;
    } cases[] = {
        {"target, selector, no object",
         [&] { base::cancelPreviousPerformRequests(a.get(), "hide", nullptr); },
         {"a.hide(argument)", "a.show", "b.hide"}},
        {"target, selector, object",
         [&] { base::cancelPreviousPerformRequests(a.get(), "hide", argument.get()); },
         {"a.hide", "a.show", "b.hide"}},
        {"another object matches nothing",
         [&] { base::cancelPreviousPerformRequests(a.get(), "hide", other.get()); },
         {"a.hide", "a.hide(argument)", "a.show", "b.hide"}},
        {"target only", [&] { base::cancelPreviousPerformRequests(a.get()); }, {"b.hide"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> fired;
        auto record = [&](std::string what) { return [&fired, what] { fired.push_back(what); }; };
        base::performAfterDelay(a, "hide", record("a.hide"), 1.0);
        base::performAfterDelay(a, "hide", record("a.hide(argument)"), 1.0, argument);
        base::performAfterDelay(a, "show", record("a.show"), 1.0);
        base::performAfterDelay(b, "hide", record("b.hide"), 1.0);
        c.cancel();
        clock.advance(1.0);
        EXPECT_EQ(fired, c.fired) << c.title;
        EXPECT_EQ(RunLoop::main().pendingPerformRequestCount(), 0u) << c.title;
    }
}

TEST_F(RunLoopTest, DelayedPerformHoldsItsTargetUntilItRunsOrIsCancelled) {
    std::weak_ptr<Target> performed, cancelled;
    {
        auto first = std::make_shared<Target>();
        auto second = std::make_shared<Target>();
        performed = first;
        cancelled = second;
        base::performAfterDelay(
            first, "hide", [] {}, 2.0);
        base::performAfterDelay(
            second, "hide", [] {}, 2.0);
    }
    EXPECT_FALSE(performed.expired());
    base::cancelPreviousPerformRequests(cancelled.lock().get());
    EXPECT_TRUE(cancelled.expired());
    clock.advance(2.0);
    EXPECT_TRUE(performed.expired());
}

TEST_F(RunLoopTest, RepeatingTimerWithAWeakTargetStopsOnceTheTargetIsGone) {
    auto owner = std::make_shared<Target>();
    std::weak_ptr<Target> watch = owner;
    auto timer = Timer::scheduledWithWeakTarget(2.0, true, owner, [](Target& target, Timer&) { ++target.count; });
    clock.advance(4.0);
    EXPECT_EQ(owner->count, 2);

    owner.reset();
    EXPECT_TRUE(watch.expired()) << "the timer must not keep its target alive";
    EXPECT_TRUE(timer->isValid()) << "it notices at its next firing";
    clock.advance(2.0);
    EXPECT_FALSE(timer->isValid());
}

TEST(RunLoopSlices, AnswerWhyTheyReturned) {
    RunLoop& loop = RunLoop::main();
    loop.runForSlice(0, false);  // whatever earlier tests left
    EXPECT_EQ(loop.runForSlice(0), base::RunLoopResult::TimedOut);

    int ran = 0;
    loop.perform([&] { ++ran; });
    EXPECT_EQ(loop.runForSlice(10.0), base::RunLoopResult::HandledSource);
    EXPECT_EQ(ran, 1);

    loop.stop();
    EXPECT_EQ(loop.runForSlice(10.0), base::RunLoopResult::Stopped);

    loop.perform([&] { loop.stop(); });
    loop.runUntil(base::Clock::now() + 10.0);  // returns at the stop, not after ten seconds
    int observed = 0;
    auto id = loop.addBeforeWaitingObserver([&] { ++observed; });
    loop.runForSlice(0);
    loop.removeObserver(id);
    loop.runForSlice(0);
    EXPECT_EQ(observed, 1);
}

TEST(RunLoopSource, ThreadBlockedOnItsSourceWakesWhenAnotherThreadSignalsIt) {
    // Under a virtual clock the 5.002 s slices never end by themselves: only the signal wakes it.
    base::VirtualClock clock;
    Event ready, drained, ended;
    std::shared_ptr<RunLoop> loop;
    std::shared_ptr<base::RunLoopSource> source;
    std::atomic<int> drains{0};
    std::atomic<bool> drainedOffMain{false};
    auto network = base::Thread::make("network", [&] {
        loop = RunLoop::current().shared();
        source = std::make_shared<base::RunLoopSource>([&] {
            ++drains;
            drainedOffMain = !base::Thread::isMainThread();
            drained.set();
        });
        loop->addSource(source);
        ready.set();
        while (!base::Thread::current()->isCancelled()) loop->runForSlice(5.002, false);
        ended.set();
    });
    network->start();
    ASSERT_TRUE(ready.wait());
    EXPECT_EQ(drains.load(), 0);

    source->signal();
    loop->wakeUp();
    ASSERT_TRUE(drained.wait());
    EXPECT_EQ(drains.load(), 1);
    EXPECT_TRUE(drainedOffMain.load());

    network->cancel();
    EXPECT_FALSE(ended.isSet());
    clock.advance(5.002);  // the running slice ends and the thread sees the cancel
    EXPECT_TRUE(ended.wait());
}

TEST(PerformOnMainThread, WaitingFromAHelperReturnsAfterTheBlockRanOnTheMainThread) {
    std::atomic<bool> ranOnMain{false};
    int value = 0;
    int seenAfterReturn = -1;
    auto helper = base::Thread::make("helper", [&] {
        base::performOnMainThread(
            [&] {
                ranOnMain = base::Thread::isMainThread();
                value = 42;
            },
            true);
        seenAfterReturn = value;
        RunLoop::main().stop();
    });
    helper->start();
    RunLoop::main().runUntil(base::Clock::now() + 5.0);
    EXPECT_TRUE(ranOnMain.load());
    EXPECT_EQ(seenAfterReturn, 42);
}

TEST(PerformOnMainThread, OnTheMainThreadWaitingRunsAtOnceAndNotWaitingQueues) {
    std::vector<std::string> ran;
    base::performOnMainThread([&] { ran.push_back("queued"); }, false);
    base::performOnMainThread([&] { ran.push_back("inline"); }, true);
    EXPECT_EQ(ran, std::vector<std::string>{"inline"});
    RunLoop::main().runForSlice(0, false);
    EXPECT_EQ(ran, (std::vector<std::string>{"inline", "queued"}));
}

TEST(RunLoopDeathTest, ExceptionEscapingATaskReachesTheUncaughtHandlerThenEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        std::function<void()> raise;
        const char* expected;
    } cases[] = {
        {[] { throw base::Exception("QRNTestException", "boom"); },
         "handler saw QRNTestException: boom.*Terminating app due to uncaught exception 'QRNTestException', "
         "reason: 'boom'"},
        {[] { throw std::runtime_error("plain failure"); },
         "handler saw NSGenericException: plain failure.*Terminating app due to uncaught exception "
         "'NSGenericException', reason: 'plain failure'"},
    };
    for (const auto& c : cases) {
        EXPECT_DEATH(
            {
                base::setUncaughtExceptionHandler([](const base::Exception& e) {
                    std::fprintf(stderr, "handler saw %s: %s\n", e.name().c_str(), e.reason().c_str());
                });
                RunLoop::main().perform(c.raise);
                RunLoop::main().runForSlice(0);
            },
            c.expected);
    }
}

}  // namespace
