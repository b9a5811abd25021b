#include "Platform/Foundation/Dispatch.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Foundation/Timer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <optional>
#include <thread>

namespace base::dispatch {

namespace {

// A pool of worker threads (the global queues share one; network transfers have their own). A
// worker is added whenever more blocks wait than idle workers could take, so blocks that wait on
// one another do not starve.
class Pool {
public:
    // With an idle limit, a worker that waited that long for a block ends (and with it what its
    // thread kept); without one, workers wait for ever.
    explicit Pool(size_t maxWorkers, std::optional<std::chrono::seconds> idleLimit = std::nullopt)
        : maxWorkers_(maxWorkers), idleLimit_(idleLimit) {}

    void submit(Priority priority, std::function<void()> block) {
        bool spawn = false;
        {
            std::lock_guard lock(mutex_);
            queues_[static_cast<size_t>(priority)].push_back(std::move(block));
            size_t queued = 0;
            for (const auto& queue : queues_) queued += queue.size();
            if (queued > idle_ && workers_ < maxWorkers_) {
                ++workers_;
                spawn = true;
            }
        }
        if (spawn) {
            std::thread([this] { work(); }).detach();
        } else {
            condition_.notify_one();
        }
    }

private:
    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            std::function<void()> block;
            for (auto& queue : queues_) {
                if (!queue.empty()) {
                    block = std::move(queue.front());
                    queue.pop_front();
                    break;
                }
            }
            if (!block) {
                ++idle_;
                const bool timedOut = idleLimit_ ? condition_.wait_for(lock, *idleLimit_) == std::cv_status::timeout
                                                 : (condition_.wait(lock), false);
                --idle_;
                if (timedOut && std::all_of(queues_.begin(), queues_.end(), [](const auto& q) { return q.empty(); })) {
                    --workers_;
                    return;
                }
                continue;
            }
            lock.unlock();
            runTask(block);
            block = nullptr;
            lock.lock();
        }
    }

    const size_t maxWorkers_;
    const std::optional<std::chrono::seconds> idleLimit_;
    std::mutex mutex_;
    std::condition_variable condition_;
    std::array<std::deque<std::function<void()>>, 4> queues_;  // by Priority, highest first
    size_t idle_ = 0;
    size_t workers_ = 0;
};

Pool& pool() {
    static auto* p = new Pool(64);  // leaked: workers outlive static destruction
    return *p;
}

Pool& transferPool() {
    static auto* p = new Pool(256, std::chrono::seconds(60));
    return *p;
}

class MainQueue final : public Queue {
public:
    void async(std::function<void()> block) override { RunLoop::main().perform(std::move(block)); }
};

class TransferQueue final : public Queue {
public:
    void async(std::function<void()> block) override { transferPool().submit(Priority::Default, std::move(block)); }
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
    static std::condition_variable ready;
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
        ready.wait(lock, [] { return loop != nullptr; });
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

QueuePtr transferQueue() {
    static auto* queue = new QueuePtr(std::make_shared<TransferQueue>());
    return *queue;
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
    timerLoop()->addTimer(Timer::make(seconds, false, [queue, block = std::move(block)](Timer&) mutable {
        queue->async(std::move(block));
    }));
}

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
