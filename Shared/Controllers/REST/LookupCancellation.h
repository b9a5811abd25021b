#pragma once
// Stops the link lookups of a screen that has gone: lookups not yet sent are never sent, and those
// under way are cut off. Shared by the screen and the lookups it started; any thread.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace vko {

class LookupCancellation {
public:
    // Runs every stop added so far, once; later ones run as they are added.
    void cancel();
    bool isCancelled() const;

    // `stop` runs at cancel() (at once when already cancelled), on the cancelling thread; the
    // answer takes it back with remove().
    size_t add(std::function<void()> stop);
    void remove(size_t registration);

private:
    mutable std::mutex mutex_;
    bool cancelled_ = false;
    size_t next_ = 0;
    std::map<size_t, std::function<void()>> stops_;
};

}  // namespace vko
