/*
 * Runs posted blocks, signalled sources and due timers on the one thread that owns each loop, and
 * sleeps on a condition variable when there is nothing to do. Other threads change the lists and
 * flags under the wait point's mutex and then notify. runInternal() repeats a pass over the work,
 * the observers once the loop is idle, and a wait until the next timer or the deadline. Callbacks
 * run with that mutex released, because they may post, cancel or run the loop again.
 */
#include "Platform/Foundation/RunLoop.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/ProcessExit.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Foundation/Timer.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <stdexcept>
#include <vector>

namespace base {

// `target`, `selector` and `object` serve as the key for cancelling; `call` does the work. The
// request holds its timer, and the timer's block refers back weakly, so the two do not keep each
// other alive.
struct RunLoop::PerformRequest {
    ObjectPtr target;
    std::string selector;
    ObjectPtr object;
    std::function<void()> call;
    std::shared_ptr<Timer> timer;
};

namespace {
thread_local std::shared_ptr<RunLoop> threadLoop;
}  // namespace

// Blocks, sources, timers and observers all go through here, so an exception ends in
// terminateWithUncaughtException() with its details instead of unwinding through the loop.
void runTask(const std::function<void()>& task) {
    try {
        task();
    } catch (const Exception& e) {
        terminateWithUncaughtException(e);
    } catch (const std::exception& e) {
        terminateWithUncaughtException(exceptionFrom(e));
    } catch (...) {
        terminateWithUncaughtException(Exception("NSGenericException", "unknown exception"));
    }
}

RunLoopSource::RunLoopSource(std::function<void()> perform) : perform_(std::move(perform)) {}

RunLoop::RunLoop(Private, long ownerThreadId) : owner_(ownerThreadId), wait_(detail::WaitPoint::make()) {}

RunLoop::~RunLoop() = default;

// On Linux the main thread's id equals the process id, so the owner is right even when another
// thread asks first.
RunLoop& RunLoop::main() {
    // Leaked on purpose: other threads may post to it while the process exits.
    static auto* loop = new std::shared_ptr<RunLoop>(std::make_shared<RunLoop>(Private{}, static_cast<long>(getpid())));
    return **loop;
}

RunLoop& RunLoop::current() {
    if (Thread::isMainThread()) return main();
    if (!threadLoop) {
        threadLoop = std::make_shared<RunLoop>(Private{}, detail::systemThreadId());
        noteRunLoopOfCurrentThread(threadLoop);
    }
    return *threadLoop;
}

bool RunLoop::isMain() const { return owner_ == static_cast<long>(getpid()); }

void RunLoop::checkOwner(const char* what) const {
    if (detail::systemThreadId() != owner_)
        throw std::logic_error(std::string(what) + " called off the run loop's thread");
}

void RunLoop::perform(std::function<void()> block) {
    {
        std::lock_guard lock(wait_->mutex);
        posted_.push_back(std::move(block));
    }
    wait_->condition.notify_all();
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer) {
    if (!timer || !timer->isValid() || timer->scheduled_.exchange(true)) return;
    {
        std::lock_guard lock(timer->blockMutex_);
        // Set before the timer enters `timers_`, where the loop's thread may pick it up at once.
        timer->loop_ = shared();
    }
    {
        std::lock_guard lock(wait_->mutex);
        timers_.push_back(timer);
    }
    wait_->condition.notify_all();
}

void RunLoop::addSource(const std::shared_ptr<RunLoopSource>& source) {
    if (!source) return;
    {
        std::lock_guard lock(wait_->mutex);
        if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
    }
    wait_->condition.notify_all();
}

void RunLoop::removeSource(const std::shared_ptr<RunLoopSource>& source) {
    std::shared_ptr<RunLoopSource> removed;
    std::lock_guard lock(wait_->mutex);
    auto it = std::find(sources_.begin(), sources_.end(), source);
    if (it == sources_.end()) return;
    removed = std::move(*it);  // the caller still holds it, so it is not freed under the lock
    sources_.erase(it);
}

void RunLoop::wakeUp() {
    {
        std::lock_guard lock(wait_->mutex);
        // A flag as well as a notification, so a wake-up that comes while the loop is busy is not
        // lost.
        wakeRequested_ = true;
    }
    wait_->condition.notify_all();
}

void RunLoop::stop() {
    {
        std::lock_guard lock(wait_->mutex);
        stopRequested_ = true;
    }
    wait_->condition.notify_all();
}

bool RunLoop::consumeStop() {
    std::lock_guard lock(wait_->mutex);
    // A stop is used up by the first run that sees it: in nested runs the innermost one ends, and
    // a stop made beforehand ends the next run at once.
    bool stop = stopRequested_;
    stopRequested_ = false;
    return stop;
}

void RunLoop::run() {
    checkOwner("RunLoop::run");
    while (runInternal(Clock::Forever, false) != RunLoopResult::Stopped) {}
}

void RunLoop::runUntil(double deadline) {
    checkOwner("RunLoop::runUntil");
    runInternal(deadline, false);
}

RunLoopResult RunLoop::runForSlice(double seconds, bool returnAfterSourceHandled) {
    checkOwner("RunLoop::runForSlice");
    // A negative time counts as 0, which still does one pass unless a stop is waiting, because the
    // deadline is checked after the pass.
    return runInternal(Clock::now() + std::max(0.0, seconds), returnAfterSourceHandled);
}

RunLoopResult RunLoop::runInternal(double deadline, bool returnAfterSourceHandled) {
    for (;;) {
        if (consumeStop()) return RunLoopResult::Stopped;
        bool handled = runPass();
        if (handled && returnAfterSourceHandled) return RunLoopResult::HandledSource;
        if (consumeStop()) return RunLoopResult::Stopped;
        bool idle = !hasReadyWork();
        if (idle) {
            // Observers may post work themselves, so readiness is asked again before the loop
            // decides to sleep.
            runObservers();
            idle = !hasReadyWork();
        }
        // Checked even when work is ready, so a steady stream of blocks cannot keep a run past its
        // deadline.
        if (Clock::hasReached(Clock::now(), deadline)) return RunLoopResult::TimedOut;
        if (!idle) continue;

        std::unique_lock lock(wait_->mutex);
        for (;;) {
            if (stopRequested_ || wakeRequested_) break;
            double now = Clock::now();
            // Asked again under the lock, which the wait gives up only while sleeping: work posted
            // since the last check is seen here and not slept through.
            if (hasReadyWorkLocked(now)) break;
            // With a deadline of 10 and the next timer due at 4, the wait ends at 4; without
            // timers the deadline alone counts.
            double wakeAt = std::min(deadline, nextTimerFireDateLocked());
            if (Clock::hasReached(now, wakeAt)) break;
            uint64_t generation = Clock::generation();
            detail::waitUntil(*wait_, lock, wakeAt);
            // A changed generation means that `wakeAt` was worked out before the clock changed, so
            // a new pass starts and drops the timers of the old generation.
            if (Clock::generation() != generation) break;
        }
        wakeRequested_ = false;
    }
}

bool RunLoop::runPass() {
    bool handled = false;

    // Only the blocks posted before this pass; one at a time, so a nested run keeps their order.
    size_t count;
    {
        std::lock_guard lock(wait_->mutex);
        count = posted_.size();
    }
    for (size_t i = 0; i < count; ++i) {
        std::function<void()> block;
        {
            std::lock_guard lock(wait_->mutex);
            // A nested run inside a block may already have emptied the queue, so the count taken
            // above is only an upper limit.
            if (posted_.empty()) break;
            block = std::move(posted_.front());
            posted_.pop_front();
        }
        runTask(block);
        handled = true;
    }

    std::vector<std::shared_ptr<RunLoopSource>> sources;
    {
        std::lock_guard lock(wait_->mutex);
        sources = sources_;
    }
    for (const auto& source : sources) {
        // The signal is cleared before the call, so one raised while the source performs counts
        // for the next pass.
        if (source->isValid() && source->signalled_.exchange(false)) {
            runTask(source->perform_);
            handled = true;
        }
    }

    // One reading serves the whole pass: timers that come due while others fire wait for the next
    // pass.
    double now = Clock::now();
    uint64_t generation = Clock::generation();
    std::vector<std::shared_ptr<Timer>> due;
    // Declared outside the lock, so that what the dropped timers and requests hold is freed after
    // it is released.
    std::vector<std::shared_ptr<Timer>> dropped;
    std::vector<std::shared_ptr<PerformRequest>> droppedRequests;
    {
        std::lock_guard lock(wait_->mutex);
        takeDeadTimersLocked(generation, dropped, droppedRequests);
        for (const auto& timer : timers_) {
            if (Clock::hasReached(now, timer->fireDate())) due.push_back(timer);
        }
    }
    for (const auto& timer : dropped) timer->invalidate();
    // Earliest first, ties by `order_`: (2.0, 7), (1.0, 9), (2.0, 3) fire as 9, 3, 7.
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
        double da = a->fireDate(), db = b->fireDate();
        return da != db ? da < db : a->order_.load() < b->order_.load();
    });
    // Timers do not set `handled`, so firing one does not end a slice that returns after a source.
    for (const auto& timer : due) {
        // An earlier timer of this pass may have invalidated or moved it.
        if (timer->isValid() && Clock::hasReached(now, timer->fireDate()))
            runTask([&] { timer->fireFromRunLoop(now); });
    }
    return handled;
}

bool RunLoop::hasReadyWorkLocked(double now) const {
    if (!posted_.empty()) return true;
    for (const auto& source : sources_) {
        if (source->isValid() && source->isSignalled()) return true;
    }
    uint64_t generation = Clock::generation();
    for (const auto& timer : timers_) {
        if (timer->isValid() && timer->generation_ == generation && Clock::hasReached(now, timer->fireDate()))
            return true;
    }
    return false;
}

bool RunLoop::hasReadyWork() {
    double now = Clock::now();
    std::lock_guard lock(wait_->mutex);
    return hasReadyWorkLocked(now);
}

// Answers Forever when there is no live timer. Timers of another generation are passed over, as
// the next pass drops them without firing.
double RunLoop::nextTimerFireDateLocked() const {
    double next = Clock::Forever;
    uint64_t generation = Clock::generation();
    for (const auto& timer : timers_) {
        if (timer->isValid() && timer->generation_ == generation) next = std::min(next, timer->fireDate());
    }
    return next;
}

double RunLoop::nextTimerFireDate() {
    std::lock_guard lock(wait_->mutex);
    return nextTimerFireDateLocked();
}

void RunLoop::drainUntilIdle() {
    checkOwner("VirtualClock::advance");
    // Never sleeps and ignores stop requests: it ends when a pass and the observers leave nothing
    // ready.
    for (;;) {
        runPass();
        if (hasReadyWork()) continue;
        runObservers();
        if (!hasReadyWork()) break;
    }
}

void RunLoop::takeDeadTimersLocked(uint64_t generation, std::vector<std::shared_ptr<Timer>>& dropped,
                                   std::vector<std::shared_ptr<PerformRequest>>& droppedRequests) {
    auto keep = std::partition(timers_.begin(), timers_.end(), [&](const std::shared_ptr<Timer>& timer) {
        return timer->isValid() && timer->generation_ == generation;
    });
    // Moved out, not destroyed, so the caller can invalidate and free them after unlocking.
    dropped.assign(std::make_move_iterator(keep), std::make_move_iterator(timers_.end()));
    timers_.erase(keep, timers_.end());
    auto live = std::partition(performs_.begin(), performs_.end(), [&](const std::shared_ptr<PerformRequest>& request) {
        return request->timer->isValid() && request->timer->generation_ == generation;
    });
    droppedRequests.assign(std::make_move_iterator(live), std::make_move_iterator(performs_.end()));
    performs_.erase(live, performs_.end());
}

void RunLoop::dropStaleTimers() {
    std::vector<std::shared_ptr<Timer>> dropped;
    std::vector<std::shared_ptr<PerformRequest>> droppedRequests;
    {
        std::lock_guard lock(wait_->mutex);
        takeDeadTimersLocked(Clock::generation(), dropped, droppedRequests);
    }
    for (const auto& timer : dropped) timer->invalidate();
}

RunLoop::ObserverId RunLoop::addBeforeWaitingObserver(std::function<void()> observer) {
    std::lock_guard lock(wait_->mutex);
    ObserverId id = nextObserverId_++;
    // Shared, so runObservers() can copy the list and call an observer even if it is removed
    // meanwhile.
    observers_.emplace_back(id, std::make_shared<std::function<void()>>(std::move(observer)));
    return id;
}

void RunLoop::removeObserver(ObserverId id) {
    std::shared_ptr<std::function<void()>> removed;
    std::lock_guard lock(wait_->mutex);
    auto it = std::find_if(observers_.begin(), observers_.end(), [id](const auto& entry) { return entry.first == id; });
    if (it == observers_.end()) return;
    removed = std::move(it->second);
    observers_.erase(it);
    // Released after the lock (declared first, destroyed last).
}

void RunLoop::runObservers() {
    std::vector<std::shared_ptr<std::function<void()>>> observers;
    {
        std::lock_guard lock(wait_->mutex);
        for (const auto& entry : observers_) observers.push_back(entry.second);
    }
    for (const auto& observer : observers) runTask(*observer);
}

void RunLoop::performAfterDelay(const ObjectPtr& target, std::string selector, std::function<void()> call, double delay,
                                const ObjectPtr& object) {
    auto request = std::make_shared<PerformRequest>();
    request->target = target;
    request->selector = std::move(selector);
    request->object = object;
    request->call = std::move(call);
    std::weak_ptr<PerformRequest> weakRequest = request;
    std::weak_ptr<RunLoop> weakLoop = shared();
    request->timer = Timer::make(delay, false, [weakRequest, weakLoop](Timer&) {
        // The local reference keeps the request alive after the erase below; once a request is
        // cancelled and freed, its call is skipped.
        auto running = weakRequest.lock();
        if (!running) return;
        if (auto loop = weakLoop.lock()) {
            std::lock_guard lock(loop->wait_->mutex);
            // Erased before the call, so the call can cancel or repeat requests and no longer
            // counts as pending itself.
            std::erase(loop->performs_, running);
        }
        if (running->call) running->call();
    });
    {
        std::lock_guard lock(wait_->mutex);
        // Stored before the timer is scheduled, since `performs_` is what keeps the request alive
        // for the timer's weak reference.
        performs_.push_back(request);
    }
    addTimer(request->timer);
}

void RunLoop::cancelPerformRequests(const Object* target) {
    std::vector<std::shared_ptr<PerformRequest>> removed;
    {
        std::lock_guard lock(wait_->mutex);
        auto keep = std::stable_partition(performs_.begin(), performs_.end(),
                                          [&](const auto& request) { return request->target.get() != target; });
        removed.assign(std::make_move_iterator(keep), std::make_move_iterator(performs_.end()));
        performs_.erase(keep, performs_.end());
    }
    // The timers stay in `timers_` as invalid entries until the next pass or dropStaleTimers()
    // takes them out.
    for (const auto& request : removed) request->timer->invalidate();
}

// All three parts must match, objects by address: a null `object` matches only requests made
// without one.
void RunLoop::cancelPerformRequests(const Object* target, std::string_view selector, const Object* object) {
    std::vector<std::shared_ptr<PerformRequest>> removed;
    {
        std::lock_guard lock(wait_->mutex);
        auto keep = std::stable_partition(performs_.begin(), performs_.end(), [&](const auto& request) {
            return !(request->target.get() == target && request->selector == selector &&
                     request->object.get() == object);
        });
        removed.assign(std::make_move_iterator(keep), std::make_move_iterator(performs_.end()));
        performs_.erase(keep, performs_.end());
    }
    for (const auto& request : removed) request->timer->invalidate();
}

size_t RunLoop::pendingPerformRequestCount() const {
    std::lock_guard lock(wait_->mutex);
    return static_cast<size_t>(std::count_if(performs_.begin(), performs_.end(),
                                             [](const auto& request) { return request->timer->isValid(); }));
}

void performOnMainThread(std::function<void()> block, bool waitUntilDone) {
    if (!waitUntilDone) {
        RunLoop::main().perform(std::move(block));
        return;
    }
    if (Thread::isMainThread()) {
        // Waiting for itself would block for ever, so the block runs at once, ahead of those
        // already posted.
        runTask(block);
        return;
    }
    // The main thread runs no more blocks once the process exits: a waiter is let go then.
    struct Done {
        std::mutex mutex;
        std::condition_variable condition;
        bool done = false;
    };
    struct Waiters {
        std::mutex mutex;
        std::vector<std::weak_ptr<Done>> waiting;
        void releaseAll() {
            std::vector<std::weak_ptr<Done>> all;
            {
                std::lock_guard lock(mutex);
                all.swap(waiting);
            }
            for (const auto& weak : all) {
                auto done = weak.lock();
                if (!done) continue;
                {
                    std::lock_guard lock(done->mutex);
                    done->done = true;
                }
                done->condition.notify_all();
            }
        }
    };
    static auto* waiters = new Waiters;
    static auto* releaseAtExit = new ExitStep(ExitStage::Network, [] { waiters->releaseAll(); });
    (void)releaseAtExit;
    auto done = std::make_shared<Done>();
    {
        std::lock_guard lock(waiters->mutex);
        // Tested under the same lock releaseAll() takes: either the exit is seen here and the
        // block is not run, or this waiter is listed before releaseAll() collects them.
        if (isExiting()) return;
        std::erase_if(waiters->waiting, [](const auto& weak) { return weak.expired(); });
        waiters->waiting.push_back(done);
    }
    // The block may run after its waiter was let go at exit, so `done` is shared and not on the
    // waiter's stack.
    RunLoop::main().perform([block = std::move(block), done] {
        block();
        {
            std::lock_guard lock(done->mutex);
            done->done = true;
        }
        done->condition.notify_all();
    });
    std::unique_lock lock(done->mutex);
    done->condition.wait(lock, [&] { return done->done; });
}

void performAfterDelay(const ObjectPtr& target, std::string selector, std::function<void()> call, double delay,
                       const ObjectPtr& object) {
    RunLoop::current().performAfterDelay(target, std::move(selector), std::move(call), delay, object);
}

// Reaches only the calling thread's loop, so a request must be cancelled on the thread that made
// it.
void cancelPreviousPerformRequests(const Object* target) { RunLoop::current().cancelPerformRequests(target); }

void cancelPreviousPerformRequests(const Object* target, std::string_view selector, const Object* object) {
    RunLoop::current().cancelPerformRequests(target, selector, object);
}

}  // namespace base
