#pragma once
// Queues of blocks: the main queue (run by the main run loop), global queues (a shared pool of
// about one worker thread per processor that takes higher priorities first), delayed blocks on the clock, once-only
// initialisation and counting semaphores.

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Object.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

namespace base::dispatch {

enum class Priority { High, Default, Low, Background };

class Queue : public Object {
public:
    virtual void async(std::function<void()> block) = 0;
};
using QueuePtr = std::shared_ptr<Queue>;

QueuePtr mainQueue();
QueuePtr globalQueue(Priority priority = Priority::Default);

void async(const QueuePtr& queue, std::function<void()> block);
// Submits `block` to `queue` once `seconds` have passed on the clock. On the main queue it fires
// as a timer of the main run loop, so a virtual clock's advance runs it in due order.
void after(double seconds, const QueuePtr& queue, std::function<void()> block);

using OnceFlag = std::once_flag;
void once(OnceFlag& flag, const std::function<void()>& block);

class Semaphore {
public:
    explicit Semaphore(long value = 0);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Answers whether a waiting thread was woken.
    bool signal();
    // Waits up to `timeout` seconds of the clock; answers false on time-out.
    bool wait(double timeout = Clock::Forever);
    // The same with a deadline on the clock's steady timeline.
    bool waitUntil(double deadline);

private:
    std::shared_ptr<detail::WaitPoint> point_;
    long value_;
    long waiters_ = 0;
};

namespace detail {
// The global queues' workers now, and how many the pool keeps (about one per processor; more only
// while blocks wait on blocks that could not start).
size_t globalWorkerCount();
size_t globalWantedWorkerCount();
// Until no block waits on or runs in the global queues (false when `seconds` passed first): for a
// test whose blocks must not outlive it into the process's exit.
bool waitUntilGlobalQueuesEmpty(double seconds);
}  // namespace detail

}  // namespace base::dispatch
