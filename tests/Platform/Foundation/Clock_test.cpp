/*
 * Checks the virtual clock, which takes the place of the real one while it lives and moves when
 * advanced. Timers, dates and semaphore deadlines follow it, so long intervals pass at once.
 * Clocks nest, and leaving a scope brings back the one outside it.
 */
#include "Platform/Foundation/Clock.h"

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Timer.h"
#include "tests/Platform/Foundation/RuntimeTesting.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(VirtualClock, TimeMovesOnlyWhenAdvancedAndTheWallTimeFollows) {
    base::VirtualClock clock(1'400'000'000.0);
    EXPECT_TRUE(base::Clock::isVirtual());
    // The steady time has no agreed starting point, so differences are compared; the wall time
    // starts at the value given.
    double steady = base::Clock::now();
    EXPECT_EQ(base::Clock::wallNow(), 1'400'000'000.0);
    EXPECT_EQ(base::Clock::now(), steady);

    EXPECT_EQ(base::Date::now().timeIntervalSince1970(), 1'400'000'000.0);

    clock.advance(90.5);
    EXPECT_EQ(base::Clock::now() - steady, 90.5);
    EXPECT_EQ(base::Clock::wallNow(), 1'400'000'090.5);
    EXPECT_EQ(base::Date::now().timeIntervalSince1970(), 1'400'000'090.5);
}

// Exact whatever the machine's steady time is when the clock starts.
TEST(VirtualClock, AdvancesAddUpExactly) {
    struct Case {
        double step;
        int count;
        double total;
    };
    // Adding 0.1 ten times in doubles gives 0.9999999999999999. Counted in nanoseconds, ten steps
    // of 100,000,000 make exactly one second.
    for (const Case& c : {Case{0.1, 10, 1.0}, Case{0.001, 1000, 1.0}, Case{0.25, 6, 1.5}, Case{29, 1, 29}}) {
        base::VirtualClock clock(1'700'000'000.25);
        const double steady = clock.now();
        for (int i = 0; i < c.count; ++i) clock.advance(c.step);
        EXPECT_EQ(clock.now() - steady, c.total) << c.step << " x " << c.count;
        EXPECT_EQ(clock.wallNow(), 1'700'000'000.25 + c.total) << c.step << " x " << c.count;
    }
}

// Deadlines are worked out in doubles, by the waiting code; the clock's nanoseconds must still meet
// them after the same interval, from any time the clock has crept to.
TEST(VirtualClock, ADeadlineOfNowPlusAnIntervalIsMetByAdvancingThatInterval) {
    // One clock serves all sixteen rounds, so each interval is tried from a different, ever later
    // time.
    base::VirtualClock clock;
    for (double creep : {0.001, 0.003, 0.017, 0.123}) {
        for (double interval : {0.1, 0.3, 5.002, 29.0}) {
            clock.advance(creep);
            const double deadline = clock.now() + interval;
            bool fired = false;
            auto timer = base::Timer::scheduled(interval, false, [&](base::Timer&) { fired = true; });
            clock.advance(interval);
            // A plain >= could fail here, as the sum in `deadline` may round to just above the
            // clock's time.
            EXPECT_TRUE(base::Clock::hasReached(clock.now(), deadline)) << creep << " then " << interval;
            EXPECT_TRUE(fired) << creep << " then " << interval;
            // If the timer failed to fire, it must not do so in a later round, when the `fired` it
            // refers to is gone.
            timer->invalidate();
        }
    }
}

TEST(VirtualClock, NestedClocksRestoreTheOuterOneAndTheRealClockComesBack) {
    {
        base::VirtualClock outer(1000.0);
        outer.advance(5.0);
        {
            base::VirtualClock inner(50.0);
            EXPECT_EQ(base::Clock::wallNow(), 50.0);
        }
        EXPECT_DOUBLE_EQ(base::Clock::wallNow(), 1005.0);
    }
    EXPECT_FALSE(base::Clock::isVirtual());
    // Far above the 1005 and 50 of the virtual clocks, so this can't be a leftover of theirs.
    EXPECT_GT(base::Clock::wallNow(), 1'500'000'000.0);
    EXPECT_GT(base::Date::now().timeIntervalSince1970(), 1'500'000'000.0);
}

TEST(VirtualClock, WorkScheduledOnItsTimelineIsDroppedWhenItGoes) {
    std::weak_ptr<int> captured;
    // Outlives the clock on purpose: holding the timer must not keep its callback alive.
    std::shared_ptr<base::Timer> timer;
    {
        base::VirtualClock clock;
        // After the scope the callback's copy is the last one, so an expired `captured` means the
        // callback was destroyed.
        auto payload = std::make_shared<int>(7);
        captured = payload;
        timer = base::Timer::scheduled(60.0, false, [payload](base::Timer&) {});
    }
    EXPECT_FALSE(timer->isValid());
    EXPECT_TRUE(captured.expired());
}

TEST(VirtualClock, SemaphoreTimeOutsEndWhenVirtualTimePassesTheirDeadline) {
    base::VirtualClock clock;
    // Starts at zero and is not signalled, so the wait can end just by its deadline.
    base::dispatch::Semaphore never(0);
    runtime_testing::Event done;
    // Starts as true so that false must come from the wait. It is read after join, when the waiter
    // no longer writes it.
    bool acquired = true;
    // Worked out before the thread starts, so it doesn't matter whether the waiter begins before
    // or after the clock is advanced.
    double deadline = clock.now() + 5.0;
    std::thread waiter([&] {
        acquired = never.waitUntil(deadline);
        done.set();
    });
    clock.advance(4.0);
    EXPECT_FALSE(done.isSet());
    clock.advance(1.0);
    EXPECT_TRUE(done.wait());
    waiter.join();
    EXPECT_FALSE(acquired);
}

}  // namespace
