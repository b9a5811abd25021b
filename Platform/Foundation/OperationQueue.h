#pragma once
// Operation queues: operations start in the order added, at most `maxConcurrentOperationCount`
// at a time, on the global worker threads (or on the main run loop for the main queue).
// Cancelling all drops the operations that have not started; the running ones are only marked
// cancelled and run to their end.

#include "Platform/Foundation/Object.h"

#include <atomic>
#include <functional>
#include <memory>

namespace base {

class Operation : public Object {
public:
    void cancel() { cancelled_.store(true); }
    bool isCancelled() const { return cancelled_.load(); }
    bool isExecuting() const { return executing_.load(); }
    bool isFinished() const { return finished_.load(); }

protected:
    // The work; long work checks isCancelled() and returns early.
    virtual void main() = 0;

private:
    friend class OperationQueue;
    void start();
    void finishWithoutRunning();

    std::atomic<bool> cancelled_{false};
    std::atomic<bool> executing_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> enqueued_{false};
};

class BlockOperation : public Operation {
public:
    explicit BlockOperation(std::function<void()> block);
    // The block gets its operation, to check isCancelled().
    explicit BlockOperation(std::function<void(Operation& operation)> block);

protected:
    void main() override;

private:
    std::function<void(Operation&)> block_;
};

class OperationQueue : public Object {
public:
    static constexpr long DefaultMaxConcurrentOperationCount = -1;  // as many as the workers allow

    OperationQueue();
    ~OperationQueue() override;
    // The queue of the main thread: one operation at a time, on the main run loop.
    static const std::shared_ptr<OperationQueue>& mainQueue();

    void setMaxConcurrentOperationCount(long count);
    long maxConcurrentOperationCount() const;

    // Any thread. An operation is added once; adding it again, or to a second queue, does nothing.
    void addOperation(const std::shared_ptr<Operation>& operation);
    void addOperation(std::function<void()> block);
    // Runs `block` on the calling thread as one of this queue's operations, when the queue could
    // start it at once (nothing waiting, a free place), and answers whether it ran; never for the
    // main queue. For a caller that would otherwise wake a worker only to run short work.
    bool runHereIfFree(const std::function<void()>& block);
    void cancelAllOperations();
    // Blocks the caller until nothing is queued or running.
    void waitUntilAllOperationsAreFinished();
    size_t operationCount() const;
    // Whether the calling thread is running one of this queue's operations (for the main queue:
    // whether it is the main thread).
    bool isCurrent() const;

private:
    struct State;
    struct MainTag {};
    explicit OperationQueue(MainTag);
    std::shared_ptr<State> state_;
};

}  // namespace base
