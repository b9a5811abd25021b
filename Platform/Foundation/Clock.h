#pragma once
// The process's time. Timers, delayed performs, run-loop slices and time-outs read the steady
// timeline of `Clock::now()`; dates read `Clock::wallNow()`. A test installs a `VirtualClock`, and
// time then moves only when the test advances it: due work runs in order, with no real sleeping.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>

namespace base {

class Clock {
public:
    static constexpr double Forever = std::numeric_limits<double>::infinity();

    // Seconds on a steady timeline (never goes back).
    static double now();
    // Seconds since 1970 (UTC).
    static double wallNow();
    static bool isVirtual();
    // Whether `time` (a reading of now()) has come to `deadline`. Virtual time counts whole
    // nanoseconds, so both count by their nanosecond: a deadline worked out as now() + interval
    // is met by advancing the clock that interval, whatever the rounding of the sum.
    static bool hasReached(double time, double deadline);
    // Changes whenever a virtual clock is installed or removed; work scheduled on the previous
    // timeline is dropped rather than fired at a meaningless time.
    static uint64_t generation();
};

// Installs a virtual clock for its lifetime (one at a time; the previous clock comes back after).
// Its steady time starts on a whole second below 2^20 (where a double still tells nanoseconds
// apart); its wall time at `wallStart` (seconds since 1970). Time moves in whole nanoseconds:
// after advances, now() - start is their sum, exactly so wherever the sum is exact in a double
// (ten advances of 0.1 make 1.0).
class VirtualClock {
public:
    VirtualClock();
    explicit VirtualClock(double wallStart);
    ~VirtualClock();
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    double now() const { return Clock::now(); }
    double wallNow() const { return Clock::wallNow(); }

    // Main thread only (it throws otherwise). Moves time forward by `seconds`, stopping at every due timer, delayed
    // perform and time-out of the main run loop on the way, and runs the main run loop at each stop
    // until it is idle (posted blocks, signalled sources, post-when-idle). advance(0) just drains.
    // Other threads' waits see the new time at once.
    void advance(double seconds);

private:
    bool wasVirtual_;
    int64_t previousNow_;
    int64_t previousWallOffset_;
};

namespace detail {

// A mutex and condition variable that the clock can wake when time moves. Everything in the
// runtime that waits with a deadline waits on one of these.
struct WaitPoint {
private:
    // Only make() builds one: the clock knows of every wait point, and the registry holds it weakly.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit WaitPoint(Private) {}

    std::mutex mutex;
    std::condition_variable condition;
    // Called after each wake, for a waiter that sleeps elsewhere (in a poll of its sockets).
    std::function<void()> onWake;
    static std::shared_ptr<WaitPoint> make(std::function<void()> onWake = nullptr);
};

// Waits (with `lock` held on point.mutex) until notified, until the clock reaches `deadline`, or
// until the clock moves or changes; callers re-check their condition in a loop.
void waitUntil(WaitPoint& point, std::unique_lock<std::mutex>& lock, double deadline);

// Wakes every wait point, so waiters re-read the clock.
void wakeAllWaitPoints();

}  // namespace detail

// Points `Date::now()` at `Clock::wallNow()` (done by every VirtualClock).
void connectDateToClock();

}  // namespace base
