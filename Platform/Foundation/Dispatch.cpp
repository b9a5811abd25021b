#include "Platform/Foundation/Dispatch.h"

#include "Platform/Foundation/ProcessExit.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Foundation/Timer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <malloc.h>
#include <memory>
#include <thread>
#include <vector>

namespace base::dispatch {

namespace {

// The pool of worker threads behind the global queues. It keeps about one worker per processor:
// a burst of blocks waits its turn instead of starting a thread each (every new thread also grows
// a malloc arena and a stack of its own). Blocks that wait on one another could then hold every
// worker, so a watcher adds one more whenever blocks wait and none has started for a while; such
// extra workers end once they have been idle a while. At process exit the blocks that have not
// begun are dropped and every worker ends after its current block.
// A block wakes the worker that went idle last: its caches still hold what the last blocks used,
// where the one idle longest (the order a shared condition wakes them in) starts cold.
class Pool {
public:
    static constexpr const char* WorkerName = "global-queue";
    static constexpr const char* WatcherName = "global-watcher";

    Pool(size_t wantedWorkers, size_t maxWorkers) : wanted_(std::max<size_t>(1, wantedWorkers)), most_(maxWorkers) {}

    void submit(Priority priority, std::function<void()> block) {
        bool spawn = false;
        Sleeper* woken = nullptr;
        bool wakeWatcher = false;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;  // the block goes on the caller's thread, never run
            queues_[static_cast<size_t>(priority)].push_back(std::move(block));
            ++queued_;
            if (!sleepers_.empty()) {
                woken = sleepers_.back();
                sleepers_.pop_back();
                woken->woken = true;
            } else if (workers_ < wanted_) {
                ++workers_;
                spawn = true;
            } else if (!watcherStarted_) {
                watcherStarted_ = true;
                startJoinedThread([this] {
                    setSystemNameOfCurrentThread(WatcherName);
                    watch();
                });
            } else {
                wakeWatcher = watcherIdle_;
            }
        }
        if (spawn) {
            startJoinedThread([this] { work(); });
        } else if (woken) {
            woken->condition.notify_one();  // a sleeper is never freed, so this is safe unlocked
        } else if (wakeWatcher) {
            watcherCondition_.notify_one();
        }
    }

    size_t workerCount() {
        std::lock_guard lock(mutex_);
        return workers_;
    }
    size_t wantedWorkers() const { return wanted_; }

    // Drops the blocks that have not begun and has every worker end after its current one.
    void stop() {
        std::array<std::deque<std::function<void()>>, 4> dropped;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            dropped.swap(queues_);
            queued_ = 0;
            for (auto& sleeper : allSleepers_) sleeper->condition.notify_all();
        }
        watcherCondition_.notify_all();
        emptied_.notify_all();
    }

    bool waitUntilEmpty(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return emptied_.wait_for(lock, limit, [this] { return queued_ == 0 && running_ == 0; });
    }

private:
    // How long blocks may wait with every worker busy and none started before one more is added.
    static constexpr std::chrono::milliseconds StallTime{20};
    // How long a worker beyond the wanted count waits for a block before it ends.
    static constexpr std::chrono::seconds ExtraIdleTime{10};

    std::function<void()> takeBlock() {
        for (auto& queue : queues_) {
            if (!queue.empty()) {
                std::function<void()> block = std::move(queue.front());
                queue.pop_front();
                --queued_;
                ++started_;
                return block;
            }
        }
        return nullptr;
    }

    // A worker's place among the idle ones. Kept for the pool's life and reused by later workers, so
    // that a block's submitter may signal one after it let go of the lock.
    struct Sleeper {
        std::condition_variable condition;
        bool woken = false;
    };

    Sleeper& takeSleeper() {
        if (spareSleepers_.empty()) {
            allSleepers_.push_back(std::make_unique<Sleeper>());
            return *allSleepers_.back();
        }
        Sleeper* sleeper = spareSleepers_.back();
        spareSleepers_.pop_back();
        return *sleeper;
    }

    void work() {
        setSystemNameOfCurrentThread(WorkerName);
        std::unique_lock lock(mutex_);
        Sleeper& sleeper = takeSleeper();
        auto leave = [&] {
            --workers_;
            sleeper.woken = false;
            spareSleepers_.push_back(&sleeper);
        };
        for (;;) {
            if (stopping_) return leave();
            std::function<void()> block = takeBlock();
            if (!block) {
                ++idle_;
                sleeper.woken = false;
                sleepers_.push_back(&sleeper);
                auto wakes = [&] { return sleeper.woken || stopping_; };
                bool timedOut = false;
                if (workers_ > wanted_) {
                    timedOut = !sleeper.condition.wait_for(lock, ExtraIdleTime, wakes);
                } else {
                    sleeper.condition.wait(lock, wakes);
                }
                --idle_;
                if (!sleeper.woken) std::erase(sleepers_, &sleeper);
                if (timedOut && queued_ == 0 && workers_ > wanted_) return leave();
                continue;
            }
            ++running_;
            lock.unlock();
            runTask(block);
            block = nullptr;
            lock.lock();
            if (--running_ == 0 && queued_ == 0) emptied_.notify_all();
        }
    }

    // Adds a worker whenever blocks have waited a stall time while every worker was busy and no
    // block started.
    void watch() {
        std::unique_lock lock(mutex_);
        for (;;) {
            watcherIdle_ = true;
            watcherCondition_.wait(lock, [this] { return stopping_ || queued_ > idle_; });
            watcherIdle_ = false;
            if (stopping_) return;
            const uint64_t startedBefore = started_;
            const auto deadline = std::chrono::steady_clock::now() + StallTime;
            const bool moved = watcherCondition_.wait_until(
                lock, deadline, [&] { return stopping_ || started_ != startedBefore || queued_ <= idle_; });
            if (stopping_) return;
            if (!moved && workers_ < most_) {
                ++workers_;
                startJoinedThread([this] { work(); });
            }
        }
    }

    const size_t wanted_;
    const size_t most_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Sleeper>> allSleepers_;
    std::vector<Sleeper*> spareSleepers_;
    std::vector<Sleeper*> sleepers_;  // the idle workers, the last to go idle at the back
    std::condition_variable watcherCondition_;
    std::condition_variable emptied_;
    std::array<std::deque<std::function<void()>>, 4> queues_;  // by Priority, highest first
    size_t queued_ = 0;
    uint64_t started_ = 0;
    size_t idle_ = 0;
    size_t running_ = 0;
    size_t workers_ = 0;
    bool watcherStarted_ = false;
    bool watcherIdle_ = false;
    bool stopping_ = false;
};

// Each worker frees into a malloc arena of its own, and glibc hands an arena's free top back to the
// system as soon as it passes 128 KB: the next answers' buffers then fault those pages in again,
// and every return interrupts the other processors to flush their address caches. A worker's arena
// keeps up to this much free at its top instead.
constexpr int ArenaTopKept = 1 << 20;

Pool& pool() {
    static const bool heapTuned = mallopt(M_TRIM_THRESHOLD, ArenaTopKept) == 1;
    (void)heapTuned;
    // leaked: workers outlive static destruction
    static auto* p = new Pool(std::max(2u, std::thread::hardware_concurrency()), 64);
    static auto* stopAtExit = new ExitStep(ExitStage::Signal, [] { p->stop(); });
    (void)stopAtExit;
    return *p;
}

class MainQueue final : public Queue {
public:
    void async(std::function<void()> block) override { RunLoop::main().perform(std::move(block)); }
};

class GlobalQueue final : public Queue {
public:
    explicit GlobalQueue(Priority priority) : priority_(priority) {}
    void async(std::function<void()> block) override { pool().submit(priority_, std::move(block)); }
    Priority priority() const { return priority_; }

private:
    Priority priority_;
};

// The run loop of the thread that holds the timers of delayed blocks for global queues.
std::shared_ptr<RunLoop> timerLoop() {
    static std::mutex mutex;
    static std::condition_variable& ready =
        *new std::condition_variable;  // never destroyed: threads read it while the process quits
    static std::shared_ptr<RunLoop>* loop = nullptr;
    std::unique_lock lock(mutex);
    if (!loop) {
        auto thread = Thread::make("dispatch-timers", [] {
            auto own = RunLoop::current().shared();
            {
                std::lock_guard inner(mutex);
                loop = new std::shared_ptr<RunLoop>(own);
            }
            ready.notify_all();
            RunLoop::current().run();
        });
        thread->start();
        // A thread asked for while the process quits never runs: the timer is then dropped.
        while (!ready.wait_for(lock, std::chrono::milliseconds(20),
                               [&] { return loop != nullptr || thread->isFinished(); })) {}
        if (!loop) return nullptr;
    }
    return *loop;
}

}  // namespace

QueuePtr mainQueue() {
    static auto* queue = new QueuePtr(std::make_shared<MainQueue>());
    return *queue;
}

QueuePtr globalQueue(Priority priority) {
    static auto* queues = new std::array<QueuePtr, 4>{
        std::make_shared<GlobalQueue>(Priority::High), std::make_shared<GlobalQueue>(Priority::Default),
        std::make_shared<GlobalQueue>(Priority::Low), std::make_shared<GlobalQueue>(Priority::Background)};
    return (*queues)[static_cast<size_t>(priority)];
}

void async(const QueuePtr& queue, std::function<void()> block) {
    if (queue) queue->async(std::move(block));
}

void after(double seconds, const QueuePtr& queue, std::function<void()> block) {
    if (!queue) return;
    if (queue == mainQueue()) {
        RunLoop::main().addTimer(Timer::make(seconds, false, [block = std::move(block)](Timer&) { block(); }));
        return;
    }
    auto loop = timerLoop();
    if (!loop) return;
    loop->addTimer(Timer::make(seconds, false,
                               [queue, block = std::move(block)](Timer&) mutable { queue->async(std::move(block)); }));
}

namespace detail {
size_t globalWorkerCount() { return pool().workerCount(); }
size_t globalWantedWorkerCount() { return pool().wantedWorkers(); }
bool waitUntilGlobalQueuesEmpty(double seconds) {
    return pool().waitUntilEmpty(std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
}
}  // namespace detail

void once(OnceFlag& flag, const std::function<void()>& block) { std::call_once(flag, block); }

Semaphore::Semaphore(long value) : point_(base::detail::WaitPoint::make()), value_(value) {}

bool Semaphore::signal() {
    auto point = point_;  // a woken waiter may free the semaphore before this returns
    bool woke;
    {
        std::lock_guard lock(point->mutex);
        ++value_;
        woke = waiters_ > 0;
    }
    point->condition.notify_all();
    return woke;
}

bool Semaphore::wait(double timeout) {
    return waitUntil(timeout == Clock::Forever ? Clock::Forever : Clock::now() + timeout);
}

bool Semaphore::waitUntil(double deadline) {
    std::unique_lock lock(point_->mutex);
    ++waiters_;
    for (;;) {
        if (value_ > 0) {
            --value_;
            --waiters_;
            return true;
        }
        if (Clock::hasReached(Clock::now(), deadline)) {
            --waiters_;
            return false;
        }
        base::detail::waitUntil(*point_, lock, deadline);
    }
}

}  // namespace base::dispatch
