#include "Platform/Foundation/Dispatch.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Foundation/Timer.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <thread>

namespace base::dispatch {

namespace {

// Worker threads shared by the global queues. A worker is added whenever more blocks wait than
// idle workers could take, so blocks that wait on one another do not starve.
class Pool {
public:
    void submit(Priority priority, std::function<void()> block) {
        bool spawn = false;
        {
            std::lock_guard lock(mutex_);
            queues_[static_cast<size_t>(priority)].push_back(std::move(block));
            size_t queued = 0;
            for (const auto& queue : queues_) queued += queue.size();
            if (queued > idle_ && workers_ < MaxWorkers) {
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
    static constexpr size_t MaxWorkers = 64;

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
                condition_.wait(lock);
                --idle_;
                continue;
            }
            lock.unlock();
            runTask(block);
            block = nullptr;
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable condition_;
    std::array<std::deque<std::function<void()>>, 4> queues_;  // by Priority, highest first
    size_t idle_ = 0;
    size_t workers_ = 0;
};

Pool& pool() {
    static auto* p = new Pool;  // leaked: workers outlive static destruction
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
        if (Clock::now() >= deadline) {
            --waiters_;
            return false;
        }
        base::detail::waitUntil(*point_, lock, deadline);
    }
}

}  // namespace base::dispatch
