#pragma once
// A per-thread queue in front of a notification centre: post now, or post when the thread's run
// loop next runs out of work. Enqueuing first removes the queued notifications it coalesces with
// (same name and/or same sender), so one notification goes out for a burst.

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"

#include <deque>
#include <memory>

namespace base {

enum class PostingStyle { WhenIdle, Now };

enum NotificationCoalescing : unsigned {
    NoCoalescing = 0,
    CoalesceOnName = 1,
    CoalesceOnSender = 2,
};

class NotificationQueue : public Object {
public:
    // Attached to the calling thread's run loop.
    explicit NotificationQueue(NotificationCenter& center);
    ~NotificationQueue() override;
    // The calling thread's queue on the default centre.
    static NotificationQueue& defaultQueue();

    void enqueue(const NotificationPtr& notification, PostingStyle style,
                 unsigned coalesceMask = CoalesceOnName | CoalesceOnSender);
    // Removes the queued notifications that match `notification` under `coalesceMask`.
    void dequeueNotificationsMatching(const Notification& notification, unsigned coalesceMask);
    size_t queuedCount() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace base
