/*
 * Holds a block and the date it is due. A run loop calls fireFromRunLoop(), which runs the block
 * through fire() and then moves a repeating timer to its next date, while a one-shot timer is
 * invalidated. blockMutex_ is not held while the block runs, so the block may invalidate or
 * reschedule its own timer.
 */
#include "Platform/Foundation/Timer.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"

#include <cmath>

namespace base {

namespace {
// In seconds; a repeating interval above zero also keeps the division in fireFromRunLoop() valid.
constexpr double MinimumInterval = 0.0001;
std::atomic<uint64_t> nextOrder{1};
}  // namespace

Timer::Timer(Private, double interval, bool repeats, Block block, ObjectPtr userInfo)
    : interval_(interval > 0 ? interval : (repeats ? MinimumInterval : 0.0)),
      repeats_(repeats),
      userInfo_(std::move(userInfo)),
      block_(std::make_shared<Block>(std::move(block))),
      fireDate_(Clock::now() + interval_),
      order_(nextOrder.fetch_add(1)),
      generation_(Clock::generation()) {}

std::shared_ptr<Timer> Timer::make(double interval, bool repeats, Block block, ObjectPtr userInfo) {
    return std::make_shared<Timer>(Private{}, interval, repeats, std::move(block), std::move(userInfo));
}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Block block, ObjectPtr userInfo) {
    auto timer = make(interval, repeats, std::move(block), std::move(userInfo));
    RunLoop::current().addTimer(timer);
    return timer;
}

void Timer::fire() {
    if (!isValid()) return;
    std::shared_ptr<Block> block;
    {
        std::lock_guard lock(blockMutex_);
        // Sharing the block keeps it alive to its end even if it invalidates the timer.
        block = block_;
    }
    if (block && *block) (*block)(*this);
    if (!repeats_) invalidate();
}

void Timer::fireFromRunLoop(double now) {
    double scheduledDate = fireDate();
    fire();
    // A new date set by the block stands, with no grid step added.
    if (!repeats_ || !isValid() || fireDate() != scheduledDate) return;
    // Keep to the grid of the original schedule; a late timer skips the dates it missed.
    double next = scheduledDate + interval_;
    // With interval 10, scheduled date 100 and now 125, 110 has passed, so floor(2.5) + 1 = 3
    // steps give 130. The loop below covers rounding that leaves the date at or before now.
    if (next <= now) next = scheduledDate + interval_ * (std::floor((now - scheduledDate) / interval_) + 1);
    while (next <= now) next += interval_;
    fireDate_.store(next);
    // A rescheduled timer goes behind the timers already due at its new date.
    order_.store(nextOrder.fetch_add(1));
}

void Timer::invalidate() {
    std::shared_ptr<Block> released;
    {
        std::lock_guard lock(blockMutex_);
        valid_.store(false);
        released = std::move(block_);
    }
    // `released` (and whatever the block holds) goes here, outside the lock.
}

void Timer::setFireDate(double date) {
    if (!isValid()) return;
    fireDate_.store(date);
    order_.store(nextOrder.fetch_add(1));
    std::shared_ptr<RunLoop> loop;
    {
        std::lock_guard lock(blockMutex_);
        loop = loop_.lock();
    }
    // A loop asleep until the old date would otherwise miss an earlier one.
    if (loop) loop->wakeUp();
}

}  // namespace base
