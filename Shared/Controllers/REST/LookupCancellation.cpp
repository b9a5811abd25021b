/*
 * Keeps the stop functions of running lookups and runs them once on cancellation. The flag and the
 * map change under one lock, so a stop is either taken by cancel() or run by add() itself.
 */
#include "Shared/Controllers/REST/LookupCancellation.h"

namespace vko {

void LookupCancellation::cancel() {
    std::map<size_t, std::function<void()>> stops;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return;
        cancelled_ = true;
        stops.swap(stops_);
    }
    // Outside the lock: a stop may wait on its lookups, which remove themselves.
    for (auto& [registration, stop] : stops) stop();
}

bool LookupCancellation::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

size_t LookupCancellation::add(std::function<void()> stop) {
    size_t registration;
    {
        std::lock_guard lock(mutex_);
        registration = next_++;
        if (!cancelled_) {
            stops_.emplace(registration, std::move(stop));
            return registration;
        }
    }
    stop();
    return registration;
}

// Erasing a registration that cancel() already took, or that add() never stored, does nothing.
void LookupCancellation::remove(size_t registration) {
    std::lock_guard lock(mutex_);
    stops_.erase(registration);
}

}  // namespace vko
