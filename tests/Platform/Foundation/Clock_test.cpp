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
    double steady = base::Clock::now();
    EXPECT_EQ(base::Clock::wallNow(), 1'400'000'000.0);
    EXPECT_EQ(base::Clock::now(), steady);

    EXPECT_EQ(base::Date::now().timeIntervalSince1970(), 1'400'000'000.0);

    clock.advance(90.5);
    EXPECT_DOUBLE_EQ(base::Clock::now() - steady, 90.5);
    EXPECT_DOUBLE_EQ(base::Clock::wallNow(), 1'400'000'090.5);
    EXPECT_DOUBLE_EQ(base::Date::now().timeIntervalSince1970(), 1'400'000'090.5);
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
    EXPECT_GT(base::Clock::wallNow(), 1'500'000'000.0);
    EXPECT_GT(base::Date::now().timeIntervalSince1970(), 1'500'000'000.0);
}

TEST(VirtualClock, WorkScheduledOnItsTimelineIsDroppedWhenItGoes) {
    std::weak_ptr<int> captured;
    std::shared_ptr<base::Timer> timer;
    {
        base::VirtualClock clock;
        auto payload = std::make_shared<int>(7);
        captured = payload;
        timer = base::Timer::scheduled(60.0, false, [payload](base::Timer&) {});
    }
    EXPECT_FALSE(timer->isValid());
    EXPECT_TRUE(captured.expired());
}

TEST(VirtualClock, SemaphoreTimeOutsEndWhenVirtualTimePassesTheirDeadline) {
    base::VirtualClock clock;
    base::dispatch::Semaphore never(0);
    runtime_testing::Event done;
    bool acquired = true;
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
