#pragma once
// Blocks the calling thread until a promise has settled; answers whether it was fulfilled.

#include "Platform/Components/Promise/Promise.h"

#include <condition_variable>
#include <mutex>

namespace bench {

template <typename T>
bool await(const promise::Promise<T>& p) {
    std::mutex mutex;
    std::condition_variable done;
    bool settled = false;
    p.whenSettled([&](const promise::Promise<T>&) {
        std::lock_guard lock(mutex);
        settled = true;
        done.notify_all();
    });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return settled; });
    return p.isFulfilled();
}

}  // namespace bench
