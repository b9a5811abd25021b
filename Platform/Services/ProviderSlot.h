#pragma once
// A process-wide, replaceable provider of one platform service: the machine's own one unless a
// host or a test installs another (a fake). Safe to read and replace from any thread; a reader
// keeps the provider it got alive even while it is being replaced. Each slot is made with `*new` and
// never destroyed: threads read it while the process quits.

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace sys {

template <typename Provider>
class ProviderSlot {
public:
    explicit ProviderSlot(std::function<std::shared_ptr<Provider>()> makeDefault)
        : makeDefault_(std::move(makeDefault)) {}

    std::shared_ptr<Provider> get() {
        std::lock_guard lock(mutex_);
        if (!current_) current_ = makeDefault_();
        return current_;
    }
    // None goes back to the machine's own provider.
    void set(std::shared_ptr<Provider> provider) {
        std::shared_ptr<Provider> previous;
        {
            std::lock_guard lock(mutex_);
            previous = std::move(current_);
            current_ = std::move(provider);
        }
        // The old one is released outside the lock: its destructor may read other slots.
    }

private:
    std::mutex mutex_;
    std::function<std::shared_ptr<Provider>()> makeDefault_;
    std::shared_ptr<Provider> current_;
};

// Installs a provider for its lifetime and puts the machine's own one back afterwards.
template <typename Provider>
class ScopedProvider {
public:
    using Setter = void (*)(std::shared_ptr<Provider>);
    ScopedProvider(Setter setter, std::shared_ptr<Provider> provider) : setter_(setter) {
        setter_(std::move(provider));
    }
    ~ScopedProvider() { setter_(nullptr); }
    ScopedProvider(const ScopedProvider&) = delete;
    ScopedProvider& operator=(const ScopedProvider&) = delete;

private:
    Setter setter_;
};

}  // namespace sys
