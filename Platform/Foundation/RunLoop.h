#pragma once
// Run loops: one per thread; the main one belongs to the process's main thread. A pass runs the
// blocks posted so far (in order), then the signalled sources, then the due timers (by fire date,
// ties in scheduling order); when nothing is left it tells its before-waiting observers, then
// sleeps until the next timer, a post, a wake-up or the end of the slice.

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Object.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace base {

class Timer;

// Runs one task of the runtime (a posted block, a timer, a source, a queued block). An exception
// that escapes it reaches the uncaught-exception path and ends the process.
void runTask(const std::function<void()>& task);

// A custom input source: another thread marks it signalled and wakes the run loop it was added
// to; the loop then calls `perform` on its own thread.
class RunLoopSource : public Object {
public:
    explicit RunLoopSource(std::function<void()> perform);

    // Any thread. Marks the source; it runs at the loop's next pass (wake the loop to get there now).
    void signal() { signalled_.store(true); }
    bool isSignalled() const { return signalled_.load(); }
    void invalidate() { valid_.store(false); }
    bool isValid() const { return valid_.load(); }

private:
    friend class RunLoop;
    std::function<void()> perform_;
    std::atomic<bool> signalled_{false};
    std::atomic<bool> valid_{true};
};

enum class RunLoopResult { Stopped, TimedOut, HandledSource };

class RunLoop : public Object {
    struct Private {
        explicit Private() = default;
    };

public:
    RunLoop(Private, long ownerThreadId);
    ~RunLoop() override;

    // The calling thread's run loop, made on first use (the main run loop on the main thread).
    static RunLoop& current();
    static RunLoop& main();
    std::shared_ptr<RunLoop> shared() { return sharedAs<RunLoop>(); }
    bool isMain() const;

    // Any thread.
    void perform(std::function<void()> block);
    void addTimer(const std::shared_ptr<Timer>& timer);
    void addSource(const std::shared_ptr<RunLoopSource>& source);
    void removeSource(const std::shared_ptr<RunLoopSource>& source);
    void wakeUp();
    // Ends the innermost run of this loop (or the next one, when it is not running).
    void stop();

    // This loop's thread only.
    void run();                      // until stop()
    void runUntil(double deadline);  // a `Clock::now()` time; returns early on stop()
    // Runs for up to `seconds`; with `returnAfterSourceHandled` it returns once a source or a
    // posted block has been handled.
    RunLoopResult runForSlice(double seconds, bool returnAfterSourceHandled = true);

    using ObserverId = uint64_t;
    // Called on this loop's thread whenever the loop runs out of work, before it waits.
    ObserverId addBeforeWaitingObserver(std::function<void()> observer);
    void removeObserver(ObserverId id);

    // Delayed performs, as "perform selector after delay": the request holds its target and
    // object until it runs or is cancelled. A selector is a name; target, selector and object
    // (by identity; none matches none) identify a request for cancellation.
    void performAfterDelay(const ObjectPtr& target, std::string selector, std::function<void()> call, double delay,
                           const ObjectPtr& object = nullptr);
    void cancelPerformRequests(const Object* target);
    void cancelPerformRequests(const Object* target, std::string_view selector, const Object* object);
    size_t pendingPerformRequestCount() const;

private:
    friend class VirtualClock;
    friend class Timer;
    struct PerformRequest;

    RunLoopResult runInternal(double deadline, bool returnAfterSourceHandled);
    bool runPass();  // answers whether a source or block was handled
    bool hasReadyWorkLocked(double now) const;
    bool hasReadyWork();
    double nextTimerFireDateLocked() const;
    void runObservers();
    void checkOwner(const char* what) const;
    void drainUntilIdle();
    double nextTimerFireDate();
    // Releases timers and delayed performs of an earlier clock timeline.
    void dropStaleTimers();
    // Moves out the invalid timers and those of another timeline, and the delayed performs of
    // such timers; the caller invalidates and releases them once the lock is gone.
    void takeDeadTimersLocked(uint64_t generation, std::vector<std::shared_ptr<Timer>>& dropped,
                              std::vector<std::shared_ptr<PerformRequest>>& droppedRequests);
    bool consumeStop();

    long owner_;
    std::shared_ptr<detail::WaitPoint> wait_;  // its mutex guards everything below
    std::deque<std::function<void()>> posted_;
    std::vector<std::shared_ptr<Timer>> timers_;
    std::vector<std::shared_ptr<RunLoopSource>> sources_;
    std::vector<std::pair<ObserverId, std::shared_ptr<std::function<void()>>>> observers_;
    std::vector<std::shared_ptr<PerformRequest>> performs_;
    ObserverId nextObserverId_ = 1;
    bool wakeRequested_ = false;
    bool stopRequested_ = false;
};

// Perform on the main thread. With waiting from the main thread the block runs at once; from
// another thread the caller waits until the main run loop has run it.
void performOnMainThread(std::function<void()> block, bool waitUntilDone = false);

// Delayed performs on the calling thread's run loop.
void performAfterDelay(const ObjectPtr& target, std::string selector, std::function<void()> call, double delay,
                       const ObjectPtr& object = nullptr);
void cancelPreviousPerformRequests(const Object* target);
void cancelPreviousPerformRequests(const Object* target, std::string_view selector, const Object* object);

}  // namespace base
