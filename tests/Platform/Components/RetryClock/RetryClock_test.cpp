/*
 * Checks how HTTP outcomes turn into waiting times and permission to send. The free functions sort
 * a status into a verdict and read a Retry-After value, while RetryClock keeps a failure count, a
 * growing delay and one outstanding probe. Most clock tests follow the same path: failed() starts
 * a wait, the virtual clock is advanced, ask() hands out the probe, and the next failed() or
 * succeeded() reports its outcome. The order matters, because a failure reported before the probe
 * is handed out does not double the delay.
 */
#include "Platform/Components/RetryClock/RetryClock.h"

#include "Platform/Foundation/Clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using retry::RetryClock;
using retry::Verdict;
using Permission = RetryClock::Permission;

TEST(RetryClockVerdict, TellsPassingFailuresFromRefusals) {
    struct Case {
        long status;
        Verdict verdict;
    };
    const std::vector<Case> cases = {
        {200, Verdict::Success},   {204, Verdict::Success},   {0, Verdict::Transient},   {500, Verdict::Transient},
        {502, Verdict::Transient}, {503, Verdict::Transient}, {504, Verdict::Transient}, {429, Verdict::Transient},
        {408, Verdict::Transient}, {400, Verdict::Refusal},   {401, Verdict::Refusal},   {404, Verdict::Refusal},
        {413, Verdict::Refusal},   {302, Verdict::Refusal},
    };
    // The status is streamed into the message because a failure inside the loop would otherwise
    // not show which row broke.
    for (const auto& c : cases) EXPECT_EQ(retry::classify(c.status), c.verdict) << c.status;
}

TEST(RetryClockVerdict, ReadsRetryAfterAsSecondsOrDate) {
    // 1994-11-06 08:49:37 UTC
    const double wallNow = 784111777.0;
    struct Case {
        const char* value;
        std::optional<double> seconds;
    };
    const std::vector<Case> cases = {
        {"120", 120.0},
        {" 7 ", 7.0},
        {"0", 0.0},
        {"Sun, 06 Nov 1994 08:50:07 GMT", 30.0},
        {"Sun, 06 Nov 1994 08:49:00 GMT", 0.0},  // already past
        {"Mon, 07 Nov 1994 08:49:37 GMT", 86400.0},
        {"Sat, 01 Mar 2000 00:00:00 GMT", 951868800.0 - wallNow},  // leap year's 29 February counted
        {"-5", std::nullopt},
        {"1.5", std::nullopt},
        {"soon", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
        {"Sun, 06 Foo 1994 08:49:37 GMT", std::nullopt},
        {"", std::nullopt},
    };
    // A date becomes its distance from wallNow, so 08:50:07 against 08:49:37 gives 30, and a date
    // already past gives 0 instead of a negative wait. Zero and nullopt differ: the first is a
    // valid header asking for no delay, the second a value that could not be read.
    for (const auto& c : cases) EXPECT_EQ(retry::parseRetryAfter(c.value, wallNow), c.seconds) << c.value;

    // Only a 429 or a 503 says how long to wait.
    EXPECT_EQ(retry::requestedWait(503, "9", wallNow), 9.0);
    EXPECT_EQ(retry::requestedWait(429, "9", wallNow), 9.0);
    EXPECT_EQ(retry::requestedWait(502, "9", wallNow), std::nullopt);
    EXPECT_EQ(retry::requestedWait(503, std::nullopt, wallNow), std::nullopt);
}

// With the jitter's random number fixed.
struct FixedRandom {
    double value = 0;
    std::function<double()> function() {
        // The lambda holds a pointer to this object, so it must outlive the clock using it. In
        // exchange, a later change of value is seen by the next draw.
        return [this] { return value; };
    }
};

TEST(RetryClock, DoublesFromTheBaseToTheCapAndResetsOnSuccess) {
    // The virtual clock is never passed to RetryClock, yet advancing it is what makes the waits
    // below run out.
    base::VirtualClock clock;
    FixedRandom random;
    RetryClock retryClock(60, random.function());
    EXPECT_EQ(retryClock.ask(), Permission::Send);
    EXPECT_FALSE(retryClock.isWaiting());

    // With no jitter the delay is 60 times a power of two: 60, 120, 240, 480, and then 960 is cut
    // to 600 and stays there.
    const std::vector<double> delays = {60, 120, 240, 480, 600, 600};
    for (double delay : delays) {
        retryClock.failed();
        EXPECT_DOUBLE_EQ(retryClock.currentDelay(), delay);
        EXPECT_TRUE(retryClock.isWaiting());
        EXPECT_EQ(retryClock.ask(), Permission::Wait);
        clock.advance(delay - 0.5);
        EXPECT_EQ(retryClock.ask(), Permission::Wait) << delay;
        EXPECT_DOUBLE_EQ(retryClock.remaining(), 0.5);
        clock.advance(0.5);
        // Taking the probe here lets the next round's failed() count as a new failure and double
        // the delay.
        EXPECT_EQ(retryClock.ask(), Permission::Probe) << delay;
    }
    retryClock.succeeded();
    EXPECT_EQ(retryClock.failureCount(), 0u);
    retryClock.failed();
    EXPECT_DOUBLE_EQ(retryClock.currentDelay(), 60);
}

TEST(RetryClock, JitterTakesAtMostAQuarterOff) {
    base::VirtualClock clock;
    FixedRandom random;
    for (double value : {0.0, 0.5, 0.999}) {
        random.value = value;
        RetryClock retryClock(100, random.function());
        retryClock.failed();
        // The draw only shortens the delay: 0 leaves the full 100, and larger draws take off a
        // growing share of Jitter.
        EXPECT_DOUBLE_EQ(retryClock.currentDelay(), 100 * (1 - RetryClock::Jitter * value));
    }
    // Two clocks of the system's randomness do not keep in step.
    RetryClock first(100);
    RetryClock second(100);
    bool differ = false;
    // Two random draws may happen to match, so up to eight rounds are tried before the clocks are
    // called equal.
    for (int i = 0; i < 8 && !differ; ++i) {
        first.failed();
        second.failed();
        differ = first.currentDelay() != second.currentDelay();
        // Resetting both clocks keeps every round at the first delay, where only the jitter can
        // make them differ.
        first.succeeded();
        second.succeeded();
    }
    EXPECT_TRUE(differ);
}

TEST(RetryClock, WaitsAtLeastWhatTheServerAsksForWithinAnHour) {
    base::VirtualClock clock;
    FixedRandom random;
    RetryClock retryClock(10, random.function());
    struct Step {
        std::optional<double> asked;
        double delay;
    };
    // Each failure is a probe's, after the previous wait.
    const std::vector<Step> steps = {{45.0, 45}, {1.0, 20}, {std::nullopt, 40}, {1e9, RetryClock::MaxRequestedWait}};
    for (const auto& step : steps) {
        retryClock.failed(step.asked);
        EXPECT_DOUBLE_EQ(retryClock.currentDelay(), step.delay);
        clock.advance(step.delay - 0.001);
        EXPECT_EQ(retryClock.ask(), Permission::Wait);
        clock.advance(0.001);
        EXPECT_EQ(retryClock.ask(), Permission::Probe);
    }
}

TEST(RetryClock, FailuresOfRequestsAlreadyOnTheirWayCountOnce) {
    base::VirtualClock clock;
    FixedRandom random;
    RetryClock retryClock(10, random.function());
    retryClock.failed();
    clock.advance(3);
    retryClock.failed();
    retryClock.failed();
    EXPECT_EQ(retryClock.failureCount(), 1u);
    // The wait still ends 10 seconds after the first failure, so 3 seconds in, 7 are left.
    EXPECT_DOUBLE_EQ(retryClock.remaining(), 7);
    // One of them asked for longer: that stands, from its answer on.
    retryClock.failed(30.0);
    // At second 3 a request for 30 moves the end to second 33. The later request for 5 would end
    // at second 8, so it changes nothing.
    EXPECT_DOUBLE_EQ(retryClock.remaining(), 30);
    retryClock.failed(5.0);
    EXPECT_DOUBLE_EQ(retryClock.remaining(), 30);
}

TEST(RetryClock, OneProbeAtTheEndUntilItsOutcomeIsKnown) {
    base::VirtualClock clock;
    FixedRandom random;
    RetryClock retryClock(5, random.function());
    retryClock.failed();
    clock.advance(5);
    // Asking this way does not use up the probe, since the ask() that follows still receives it.
    EXPECT_TRUE(retryClock.wouldAllowRequest());
    EXPECT_EQ(retryClock.ask(), Permission::Probe);
    EXPECT_EQ(retryClock.ask(), Permission::Wait);
    EXPECT_FALSE(retryClock.wouldAllowRequest());
    EXPECT_TRUE(retryClock.isWaiting());
    // Time alone never frees the probe's place; it takes an outcome or probeDropped().
    clock.advance(1000);
    EXPECT_EQ(retryClock.ask(), Permission::Wait) << "the probe is still out";

    // Dropping the probe gives its place back without counting a failure, which is why the next
    // failure gives 10 and not 20.
    retryClock.probeDropped();
    EXPECT_EQ(retryClock.ask(), Permission::Probe);
    retryClock.failed();  // the probe failed: the clock runs again, doubled
    EXPECT_DOUBLE_EQ(retryClock.currentDelay(), 10);
    EXPECT_EQ(retryClock.ask(), Permission::Wait);
    clock.advance(10);
    EXPECT_EQ(retryClock.ask(), Permission::Probe);
    retryClock.succeeded();
    EXPECT_EQ(retryClock.ask(), Permission::Send);
    EXPECT_EQ(retryClock.ask(), Permission::Send);
    EXPECT_FALSE(retryClock.isWaiting());
}

}  // namespace
