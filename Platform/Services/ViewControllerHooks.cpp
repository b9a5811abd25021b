/*
 * Holds one process-wide hook for each appearance method and runs it on request. Installing never
 * overwrites: a filled slot must be emptied with removeHook before it takes another hook.
 */
#include "Platform/Services/ViewControllerHooks.h"

#include <array>
#include <mutex>

namespace sys {

namespace {

struct Slots {
    std::mutex mutex;
    std::array<ViewControllerHooks::Hook, 4> hooks;
};

Slots& slots() {
    static auto* table = new Slots;
    return *table;
}

// The mask keeps the index inside the four slots; the enumerators 0 to 3 map to themselves.
size_t indexOf(ViewControllerAppearance appearance) { return static_cast<size_t>(appearance) & 3; }

}  // namespace

bool ViewControllerHooks::installHook(ViewControllerAppearance appearance, Hook hook) {
    if (!hook) return false;
    std::lock_guard lock(slots().mutex);
    auto& slot = slots().hooks[indexOf(appearance)];
    if (slot) return false;
    slot = std::move(hook);
    return true;
}

bool ViewControllerHooks::isHookInstalled(ViewControllerAppearance appearance) {
    std::lock_guard lock(slots().mutex);
    return static_cast<bool>(slots().hooks[indexOf(appearance)]);
}

void ViewControllerHooks::removeHook(ViewControllerAppearance appearance) {
    // Declared before the lock, so it is destroyed after the unlock and the hook's captured
    // objects never run their destructors under the mutex.
    Hook removed;
    std::lock_guard lock(slots().mutex);
    removed = std::move(slots().hooks[indexOf(appearance)]);
    slots().hooks[indexOf(appearance)] = nullptr;
}

void ViewControllerHooks::runAppearanceHook(const ViewControllerAppearanceEvent& event) {
    Hook hook;
    {
        std::lock_guard lock(slots().mutex);
        // Runs as a copy outside the lock, so a hook may install or remove hooks itself.
        hook = slots().hooks[indexOf(event.appearance)];
    }
    if (hook) hook(event);
}

}  // namespace sys
