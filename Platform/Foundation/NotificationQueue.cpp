/*
 * Holds notifications back until the run loop of the creating thread is about to wait, then posts
 * them in order through the centre. The queue's contents live in a shared State that the loop's
 * observer refers to weakly, so the callback does nothing once the queue is gone. Enqueuing always
 * coalesces first, then either posts at once or appends.
 */
#include "Platform/Foundation/NotificationQueue.h"

#include "Platform/Foundation/Thread.h"

#include <algorithm>
#include <mutex>

namespace base {

struct NotificationQueue::State {
    std::shared_ptr<NotificationCenter> center;
    std::weak_ptr<RunLoop> loop;
    RunLoop::ObserverId observer = 0;
    mutable std::mutex mutex;
    std::deque<NotificationPtr> idle;

    void postIdle() {
        std::deque<NotificationPtr> due;
        {
            std::lock_guard lock(mutex);
            // Swapping empties the queue before any handler runs, so what a handler enqueues waits
            // for a later pass instead of extending this loop, and posting without the lock lets
            // it enqueue at all.
            due.swap(idle);
        }
        for (const auto& notification : due) center->post(notification);
    }
};

namespace {

bool coalesces(const Notification& queued, const Notification& incoming, unsigned mask) {
    // Needed because a mask of 0 would skip both tests below and match everything. With both bits
    // set, name and sender must agree; two missing senders count as the same.
    if (mask == NoCoalescing) return false;
    if ((mask & CoalesceOnName) && queued.name() != incoming.name()) return false;
    if ((mask & CoalesceOnSender) && queued.object().get() != incoming.object().get()) return false;
    return true;
}

thread_local std::unique_ptr<NotificationQueue> threadQueue;

}  // namespace

NotificationQueue::NotificationQueue(NotificationCenter& center) : state_(std::make_shared<State>()) {
    state_->center = center.sharedAs<NotificationCenter>();
    RunLoop& loop = RunLoop::current();
    state_->loop = loop.shared();
    std::weak_ptr<State> weak = state_;
    state_->observer = loop.addBeforeWaitingObserver([weak] {
        if (auto state = weak.lock()) state->postIdle();
    });
}

NotificationQueue::~NotificationQueue() {
    // The loop may already have ended with its thread, in which case there is no observer left to
    // remove.
    if (auto loop = state_->loop.lock()) loop->removeObserver(state_->observer);
}

NotificationQueue& NotificationQueue::defaultQueue() {
    if (Thread::isMainThread()) {
        // The main thread's queue is never destroyed, while other threads' queues end with their
        // thread through `threadQueue`.
        static auto* main = new NotificationQueue(NotificationCenter::defaultCenter());
        return *main;
    }
    if (!threadQueue) threadQueue = std::make_unique<NotificationQueue>(NotificationCenter::defaultCenter());
    return *threadQueue;
}

void NotificationQueue::enqueue(const NotificationPtr& notification, PostingStyle style, unsigned coalesceMask) {
    if (!notification) return;
    // Runs for both styles, so an immediate post also cancels queued duplicates. With A and B
    // waiting, enqueuing another A when idle leaves B, then the new A: the latest one is kept, at
    // the end.
    dequeueNotificationsMatching(*notification, coalesceMask);
    if (style == PostingStyle::Now) {
        state_->center->post(notification);
        return;
    }
    std::lock_guard lock(state_->mutex);
    state_->idle.push_back(notification);
}

void NotificationQueue::dequeueNotificationsMatching(const Notification& notification, unsigned coalesceMask) {
    std::deque<NotificationPtr> removed;  // released after the lock
    std::lock_guard lock(state_->mutex);
    auto keep = std::stable_partition(state_->idle.begin(), state_->idle.end(), [&](const NotificationPtr& queued) {
        return !coalesces(*queued, notification, coalesceMask);
    });
    removed.assign(std::make_move_iterator(keep), std::make_move_iterator(state_->idle.end()));
    state_->idle.erase(keep, state_->idle.end());
}

size_t NotificationQueue::queuedCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->idle.size();
}

}  // namespace base
