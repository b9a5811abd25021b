#pragma once
// The process-wide current theme of an SDK edition: none until one is installed; installing
// holds the new theme strongly and lets the previous one go. No notification on change. Each
// edition keeps one slot for its own theme protocol. Any thread.

#include <memory>
#include <mutex>
#include <utility>

namespace overlay {

template <typename Theme>
class CurrentTheme {
public:
    static void set(std::shared_ptr<Theme> theme) {
        std::shared_ptr<Theme> old;
        {
            std::lock_guard lock(mutex());
            old = std::exchange(slot(), std::move(theme));
        }
        // The old theme is released outside the lock: its destructor may ask for the theme.
    }
    static std::shared_ptr<Theme> get() {
        std::lock_guard lock(mutex());
        return slot();
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::shared_ptr<Theme>& slot() {
        static auto& theme = *new std::shared_ptr<Theme>;  // never destroyed: threads read it while the process quits
        return theme;
    }
};

}  // namespace overlay
