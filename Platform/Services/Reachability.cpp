/*
 * Keeps a settable network state behind one mutex and posts a change notification when setStatus
 * alters the status while the notifier is on.
 */
#include "Platform/Services/Reachability.h"

#include "Platform/Foundation/NotificationCenter.h"

namespace sys {

NetworkStatus FakeReachability::currentReachabilityStatus() const {
    std::lock_guard lock(mutex_);
    return status_;
}

bool FakeReachability::connectionRequired() const {
    std::lock_guard lock(mutex_);
    return connectionRequired_;
}

bool FakeReachability::startNotifier() {
    std::lock_guard lock(mutex_);
    notifier_ = true;
    return true;
}

void FakeReachability::stopNotifier() {
    std::lock_guard lock(mutex_);
    notifier_ = false;
}

bool FakeReachability::isNotifierStarted() const {
    std::lock_guard lock(mutex_);
    return notifier_;
}

void FakeReachability::setStatus(NetworkStatus status) {
    bool post;
    {
        std::lock_guard lock(mutex_);
        // With the notifier on, going from NotReachable to ReachableViaWiFi posts once; setting
        // ReachableViaWiFi again posts nothing.
        post = notifier_ && status_ != status;
        status_ = status;
    }
    // Posted after the lock is released: an observer reading the status back on this thread would
    // otherwise lock the mutex twice. shared_from_this needs the monitor to be owned by a
    // shared_ptr.
    if (post) base::NotificationCenter::defaultCenter().post(ReachabilityChangedNotification, shared_from_this());
}

void FakeReachability::setConnectionRequired(bool required) {
    std::lock_guard lock(mutex_);
    connectionRequired_ = required;
}

}  // namespace sys
