#include "Platform/Foundation/Clock.h"

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace base {

namespace {

// Virtual time is kept in whole nanoseconds, so advances add up exactly, whatever the start.
struct ClockState {
    std::atomic<bool> isVirtual{false};
    std::atomic<int64_t> virtualNow{0};
    std::atomic<int64_t> wallOffset{0};  // virtual wall time = virtual steady time + offset
    std::atomic<uint64_t> generation{0};
};

constexpr int64_t NanosPerSecond = 1'000'000'000;

// Whole seconds and the fraction apart, so that a time exact in decimals comes out exact.
double toSeconds(int64_t nanos) {
    return static_cast<double>(nanos / NanosPerSecond) + static_cast<double>(nanos % NanosPerSecond) / 1e9;
}

int64_t toNanos(double seconds) {
    double whole = std::floor(seconds);
    return static_cast<int64_t>(whole) * NanosPerSecond + std::llround((seconds - whole) * 1e9);
}

// Leaked on purpose: detached threads may still read the clock while the process exits.
ClockState& state() {
    static auto* s = new ClockState;
    return *s;
}

double realNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double realWallNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

struct Registry {
    std::mutex mutex;
    std::vector<std::weak_ptr<detail::WaitPoint>> points;
    size_t pruneAt = 64;
};

Registry& registry() {
    static auto* r = new Registry;
    return *r;
}

void setVirtualNow(int64_t value) {
    state().virtualNow.store(value);
    detail::wakeAllWaitPoints();
}

}  // namespace

double Clock::now() {
    auto& s = state();
    return s.isVirtual.load() ? toSeconds(s.virtualNow.load()) : realNow();
}

double Clock::wallNow() {
    auto& s = state();
    return s.isVirtual.load() ? toSeconds(s.virtualNow.load() + s.wallOffset.load()) : realWallNow();
}

bool Clock::isVirtual() { return state().isVirtual.load(); }

bool Clock::hasReached(double time, double deadline) {
    // Beyond what nanoseconds count (Forever among them), plain comparison serves.
    if (!isVirtual() || !(std::abs(deadline) < 1e9) || !(std::abs(time) < 1e9)) return time >= deadline;
    return toNanos(time) >= toNanos(deadline);
}

uint64_t Clock::generation() { return state().generation.load(); }

VirtualClock::VirtualClock() : VirtualClock(realWallNow()) {}

VirtualClock::VirtualClock(double wallStart) {
    auto& s = state();
    wasVirtual_ = s.isVirtual.load();
    previousNow_ = s.virtualNow.load();
    previousWallOffset_ = s.wallOffset.load();
    // On a whole second, so differences of times exact in decimals are exact too; small, so that
    // a reading of now() keeps its nanosecond.
    int64_t start = (static_cast<int64_t>(std::floor(realNow())) % (1 << 20) + 1) * NanosPerSecond;
    s.virtualNow.store(start);
    s.wallOffset.store(toNanos(wallStart) - start);
    s.isVirtual.store(true);
    s.generation.fetch_add(1);
    RunLoop::main().dropStaleTimers();
    connectDateToClock();
    detail::wakeAllWaitPoints();
}

VirtualClock::~VirtualClock() {
    auto& s = state();
    s.virtualNow.store(previousNow_);
    s.wallOffset.store(previousWallOffset_);
    s.isVirtual.store(wasVirtual_);
    s.generation.fetch_add(1);
    if (!wasVirtual_) setNowProvider(nullptr);  // back to the system's clock
    // Timers of the virtual timeline would fire at meaningless times on the restored one.
    RunLoop::main().dropStaleTimers();
    detail::wakeAllWaitPoints();
}

void VirtualClock::advance(double seconds) {
    if (!Thread::isMainThread()) throw std::logic_error("VirtualClock::advance must run on the main thread");
    RunLoop& loop = RunLoop::main();
    auto& s = state();
    // Far enough to pass any timer without overflowing (about thirty years).
    const double step = std::clamp(seconds, 0.0, 1e9);
    const int64_t target = s.virtualNow.load() + toNanos(step);
    loop.drainUntilIdle();
    for (;;) {
        double next = loop.nextTimerFireDate();
        if (!(std::abs(next) < 1e9)) break;  // none (Forever)
        int64_t due = toNanos(next);
        if (due > target) break;
        if (due > s.virtualNow.load()) setVirtualNow(due);
        loop.drainUntilIdle();
    }
    if (target > s.virtualNow.load()) setVirtualNow(target);
    loop.drainUntilIdle();
}

namespace detail {

std::shared_ptr<WaitPoint> WaitPoint::make(std::function<void()> onWake) {
    auto point = std::make_shared<WaitPoint>(Private{});
    point->onWake = std::move(onWake);
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (r.points.size() >= r.pruneAt) {
        std::erase_if(r.points, [](const auto& weak) { return weak.expired(); });
        r.pruneAt = std::max<size_t>(64, r.points.size() * 2);
    }
    r.points.push_back(point);
    return point;
}

void waitUntil(WaitPoint& point, std::unique_lock<std::mutex>& lock, double deadline) {
    if (Clock::isVirtual()) {
        if (Clock::hasReached(Clock::now(), deadline)) return;
        point.condition.wait(lock);
        return;
    }
    double remaining = deadline - realNow();
    if (remaining <= 0) return;
    if (remaining > 1e7) {  // "forever", or far enough that a time point would overflow
        point.condition.wait(lock);
        return;
    }
    using namespace std::chrono;
    point.condition.wait_for(lock, duration_cast<steady_clock::duration>(duration<double>(remaining)));
}

void wakeAllWaitPoints() {
    std::vector<std::shared_ptr<WaitPoint>> live;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        live.reserve(r.points.size());
        for (const auto& weak : r.points) {
            if (auto point = weak.lock()) live.push_back(std::move(point));
        }
    }
    // Taking each waiter's mutex once orders this wake after its check of the clock, so a waiter
    // is either already waiting (and notified) or reads the new time.
    for (const auto& point : live) {
        { std::lock_guard lock(point->mutex); }
        point->condition.notify_all();
        if (point->onWake) point->onWake();
    }
}

}  // namespace detail

void connectDateToClock() { setNowProvider(&Clock::wallNow); }

}  // namespace base
