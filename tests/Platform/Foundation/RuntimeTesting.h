#pragma once
// Helpers shared by the runtime's tests.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace runtime_testing {

// A one-shot event set by another thread. Waiting is real but bounded, so a fault fails the test
// instead of hanging it; nothing here waits for a timer.
class Event {
public:
    void set() {
        // Notified under the lock: the waiter may destroy the event as soon as it wakes.
        std::lock_guard lock(mutex_);
        set_ = true;
        condition_.notify_all();
    }
    bool isSet() {
        std::lock_guard lock(mutex_);
        return set_;
    }
    bool wait(double seconds = 5.0) {
        std::unique_lock lock(mutex_);
        return condition_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return set_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool set_ = false;
};

}  // namespace runtime_testing
