#pragma once
// Run-loop timers, one-shot or repeating, on the clock's steady timeline. A repeating timer that
// falls behind fires once and then keeps to its grid (it never fires twice to catch up).

#include "Platform/Foundation/Object.h"

#include <atomic>
#include <concepts>
#include <functional>
#include <memory>
#include <mutex>

namespace base {

class RunLoop;

class Timer : public Object {
    struct Private {
        explicit Private() = default;
    };

public:
    using Block = std::function<void(Timer& timer)>;

    Timer(Private, double interval, bool repeats, Block block, ObjectPtr userInfo);

    // A timer that fires `interval` seconds from now once added to a run loop. A repeating timer
    // takes an interval of zero or less as 0.1 ms; a one-shot one fires at the next pass.
    static std::shared_ptr<Timer> make(double interval, bool repeats, Block block, ObjectPtr userInfo = nullptr);
    // The same, added to the calling thread's run loop.
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Block block, ObjectPtr userInfo = nullptr);
    // A scheduled timer that holds its target weakly: each firing calls `action` on the target
    // while it exists; once it is gone, the next firing invalidates the timer instead.
    template <typename T, typename Action>
    requires std::invocable<Action&, T&, Timer&>
    static std::shared_ptr<Timer> scheduledWithWeakTarget(double interval, bool repeats,
                                                          const std::shared_ptr<T>& target, Action action,
                                                          ObjectPtr userInfo = nullptr) {
        std::weak_ptr<T> weak = target;
        return scheduled(
            interval, repeats,
            [weak, action = std::move(action)](Timer& timer) mutable {
                if (auto strong = weak.lock()) {
                    action(*strong, timer);
                } else {
                    timer.invalidate();
                }
            },
            std::move(userInfo));
    }

    // Runs the block now; a one-shot timer is then invalid, a repeating one keeps its schedule.
    void fire();
    // Stops the timer for good and releases its block.
    void invalidate();
    bool isValid() const { return valid_.load(); }

    double fireDate() const { return fireDate_.load(); }
    void setFireDate(double date);
    double timeInterval() const { return interval_; }
    bool repeats() const { return repeats_; }
    const ObjectPtr& userInfo() const { return userInfo_; }

private:
    friend class RunLoop;
    // Fires as its run loop does: the block, then the next date (repeating) or invalidation.
    void fireFromRunLoop(double now);

    double interval_;
    bool repeats_;
    ObjectPtr userInfo_;
    mutable std::mutex blockMutex_;
    std::shared_ptr<Block> block_;
    std::atomic<bool> valid_{true};
    std::atomic<bool> scheduled_{false};
    std::atomic<double> fireDate_{0};
    std::atomic<uint64_t> order_{0};
    uint64_t generation_;
    std::weak_ptr<RunLoop> loop_;
};

}  // namespace base
