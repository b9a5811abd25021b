/*
 * Hands operations to worker threads or the main run loop while keeping a limit on how many run at
 * once. An added operation waits in `pending` until pump() moves it to `running` and posts it;
 * runHere() then executes it, and finished() frees its place and pumps again, so each end can
 * start the next. Both lists and the limit live in the State and change under its mutex, while the
 * operations themselves run with the mutex released.
 */
#include "Platform/Foundation/OperationQueue.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Thread.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace base {

void Operation::start() {
    if (isCancelled()) {
        finishWithoutRunning();
        return;
    }
    executing_.store(true);
    main();
    executing_.store(false);
    finished_.store(true);
}

void Operation::finishWithoutRunning() { finished_.store(true); }

BlockOperation::BlockOperation(std::function<void()> block)
    : block_([block = std::move(block)](Operation&) {
          // The wrapper around an empty block is not empty itself, so the test in main() would let
          // it through; this one stops it.
          if (block) block();
      }) {}

BlockOperation::BlockOperation(std::function<void(Operation&)> block) : block_(std::move(block)) {}

void BlockOperation::main() {
    if (block_) block_(*this);
}

// Shared with the running operations, so a queue released by its owner still finishes its work.
struct OperationQueue::State : std::enable_shared_from_this<OperationQueue::State> {
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<std::shared_ptr<Operation>> pending;
    // Counts from the moment pump() claims an operation, so work posted but not yet begun already
    // uses a place.
    std::vector<std::shared_ptr<Operation>> running;
    long maxConcurrent = DefaultMaxConcurrentOperationCount;
    bool onMainThread = false;

    void pump();
    // Runs an operation already counted in `running` on this thread, as one of the queue's, then
    // lets its place go.
    void runHere(const std::shared_ptr<Operation>& operation);
    void finished(const std::shared_ptr<Operation>& operation);
};

namespace {
thread_local const void* runningState = nullptr;
}  // namespace

void OperationQueue::State::pump() {
    std::vector<std::shared_ptr<Operation>> toStart;
    {
        std::lock_guard lock(mutex);
        // A negative limit lets everything go and 0 lets nothing start. With a limit of 2, one
        // running and three pending, one operation moves and the loop stops at 2.
        while (!pending.empty() && (maxConcurrent < 0 || static_cast<long>(running.size()) < maxConcurrent)) {
            running.push_back(pending.front());
            toStart.push_back(std::move(pending.front()));
            pending.pop_front();
        }
    }
    for (auto& operation : toStart) {
        // Work the global queues drop at process exit counts as finished without running, so
        // that no one waits for it for ever.
        struct Pending {
            std::shared_ptr<State> state;
            std::shared_ptr<Operation> operation;
            bool ran = false;
            ~Pending() {
                if (ran || !operation) return;
                operation->cancel();
                operation->finishWithoutRunning();
                state->finished(operation);
            }
        };
        // RunLoop::perform() takes a std::function, whose callable must be copyable; all copies
        // share this one object, so its destructor acts once, when the last copy goes.
        auto pendingWork = std::make_shared<Pending>();
        pendingWork->state = shared_from_this();
        pendingWork->operation = operation;
        auto work = [pendingWork] {
            pendingWork->state->runHere(pendingWork->operation);
            pendingWork->ran = true;
        };
        if (onMainThread) {
            RunLoop::main().perform(std::move(work));
        } else {
            dispatch::globalQueue()->async(std::move(work));
        }
    }
}

void OperationQueue::State::runHere(const std::shared_ptr<Operation>& operation) {
    // Operations can nest when one calls runHereIfFree() on another queue; restoring the outer
    // value makes isCurrent() right again for the outer queue.
    const void* previous = runningState;
    runningState = this;
    operation->start();
    runningState = previous;
    finished(operation);
}

void OperationQueue::State::finished(const std::shared_ptr<Operation>& operation) {
    {
        std::lock_guard lock(mutex);
        std::erase(running, operation);
    }
    // Until this call the waiting work is still in `pending`, so a waiter that wakes early does
    // not take the queue for empty.
    pump();
    idle.notify_all();
}

OperationQueue::OperationQueue() : state_(std::make_shared<State>()) {}

OperationQueue::OperationQueue(MainTag) : state_(std::make_shared<State>()) {
    state_->maxConcurrent = 1;
    state_->onMainThread = true;
}

OperationQueue::~OperationQueue() = default;

const std::shared_ptr<OperationQueue>& OperationQueue::mainQueue() {
    static auto* queue = new std::shared_ptr<OperationQueue>(new OperationQueue(MainTag{}));
    return *queue;
}

void OperationQueue::setMaxConcurrentOperationCount(long count) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->onMainThread) return;
        // Lowering the limit stops nothing: with 4 running and a new limit of 2, three must end
        // before the next one starts.
        state_->maxConcurrent = count < 0 ? DefaultMaxConcurrentOperationCount : count;
    }
    state_->pump();
}

long OperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->maxConcurrent;
}

void OperationQueue::addOperation(const std::shared_ptr<Operation>& operation) {
    if (!operation || operation->enqueued_.exchange(true)) return;
    {
        std::lock_guard lock(state_->mutex);
        state_->pending.push_back(operation);
    }
    state_->pump();
}

void OperationQueue::addOperation(std::function<void()> block) {
    addOperation(std::make_shared<BlockOperation>(std::move(block)));
}

bool OperationQueue::runHereIfFree(const std::function<void()>& block) {
    auto operation = std::make_shared<BlockOperation>(block);
    {
        // The check and the claim share one hold of the lock, so no other thread takes the free
        // place in between.
        std::lock_guard lock(state_->mutex);
        if (state_->onMainThread || !state_->pending.empty() ||
            (state_->maxConcurrent >= 0 && static_cast<long>(state_->running.size()) >= state_->maxConcurrent))
            return false;
        operation->enqueued_.store(true);
        state_->running.push_back(operation);
    }
    state_->runHere(operation);
    return true;
}

void OperationQueue::cancelAllOperations() {
    std::deque<std::shared_ptr<Operation>> dropped;
    {
        std::lock_guard lock(state_->mutex);
        dropped.swap(state_->pending);
        for (const auto& operation : state_->running) operation->cancel();
    }
    // These never reach finished(), so they are marked here and the waiters are woken below.
    for (const auto& operation : dropped) {
        operation->cancel();
        operation->finishWithoutRunning();
    }
    state_->idle.notify_all();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock lock(state_->mutex);
    // An operation of this queue must not wait here: it is still in `running` itself, so the
    // condition could not come true.
    state_->idle.wait(lock, [&] { return state_->pending.empty() && state_->running.empty(); });
}

size_t OperationQueue::operationCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->pending.size() + state_->running.size();
}

bool OperationQueue::isCurrent() const {
    if (state_->onMainThread) return Thread::isMainThread();
    return runningState == state_.get();
}

}  // namespace base
