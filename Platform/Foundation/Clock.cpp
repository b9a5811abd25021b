#include "Platform/Foundation/Clock.h"

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace base {

namespace {

struct ClockState {
    std::atomic<bool> isVirtual{false};
    std::atomic<double> virtualNow{0};
    std::atomic<double> wallOffset{0};  // virtual wall time = virtual steady time + offset
    std::atomic<uint64_t> generation{0};
};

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

void setVirtualNow(double value) {
    state().virtualNow.store(value);
    detail::wakeAllWaitPoints();
}

}  // namespace

double Clock::now() {
    auto& s = state();
    return s.isVirtual.load() ? s.virtualNow.load() : realNow();
}

double Clock::wallNow() {
    auto& s = state();
    return s.isVirtual.load() ? s.virtualNow.load() + s.wallOffset.load() : realWallNow();
}

bool Clock::isVirtual() { return state().isVirtual.load(); }

uint64_t Clock::generation() { return state().generation.load(); }

VirtualClock::VirtualClock() : VirtualClock(realWallNow()) {}

VirtualClock::VirtualClock(double wallStart) {
    auto& s = state();
    wasVirtual_ = s.isVirtual.load();
    previousNow_ = s.virtualNow.load();
    previousWallOffset_ = s.wallOffset.load();
    double start = realNow();
    s.virtualNow.store(start);
    s.wallOffset.store(wallStart - start);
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
    double target = now() + std::max(0.0, seconds);
    loop.drainUntilIdle();
    for (;;) {
        // A hair of slack, so that steps that add up to a due time in decimals still reach it.
        double next = loop.nextTimerFireDate();
        if (next > target + 1e-9) break;
        if (next > now()) setVirtualNow(next);
        loop.drainUntilIdle();
    }
    if (target > now()) setVirtualNow(target);
    loop.drainUntilIdle();
}

namespace detail {

std::shared_ptr<WaitPoint> WaitPoint::make() {
    auto point = std::make_shared<WaitPoint>();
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
        if (Clock::now() >= deadline) return;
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
    }
}

}  // namespace detail

void connectDateToClock() { setNowProvider(&Clock::wallNow); }

}  // namespace base
