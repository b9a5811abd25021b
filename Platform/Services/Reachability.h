#pragma once
// The network-reachability monitor's interface: whether the Internet route is reachable, through
// which kind of interface, whether a connection must be brought up first, and a change
// notification (object: the monitor) once its notifier has been started. The machine's own monitor
// comes with the connectivity work; until then FakeReachability stands in, flipped by tests.

#include "Platform/Foundation/Object.h"

#include <mutex>

namespace sys {

enum NetworkStatus : int { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

inline constexpr const char* ReachabilityChangedNotification = "ReachabilityChangedNotification";

class Reachability : public base::Object {
public:
    virtual NetworkStatus currentReachabilityStatus() const = 0;
    virtual bool connectionRequired() const = 0;
    // After this the monitor posts ReachabilityChangedNotification on the default centre at every change.
    virtual bool startNotifier() = 0;
    virtual void stopNotifier() = 0;
};

class FakeReachability : public Reachability {
public:
    NetworkStatus currentReachabilityStatus() const override;
    bool connectionRequired() const override;
    bool startNotifier() override;
    void stopNotifier() override;
    bool isNotifierStarted() const;

    // Changes the status and, when it changed while the notifier runs, posts the change.
    void setStatus(NetworkStatus status);
    void setConnectionRequired(bool required);

private:
    mutable std::mutex mutex_;
    NetworkStatus status_ = NotReachable;
    bool connectionRequired_ = false;
    bool notifier_ = false;
};

}  // namespace sys
