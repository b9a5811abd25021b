/*
 * Routes a request for a short sound to the provider held in one process-wide slot, whose default
 * plays nothing.
 */
#include "Platform/Services/SystemSound.h"

#include "Platform/Services/ProviderSlot.h"

namespace sys {

namespace {
ProviderSlot<SystemSoundProvider>& systemSoundSlot() {
    // Never deleted, so sounds requested while static objects are destroyed still find the slot.
    static auto& slot =
        *new ProviderSlot<SystemSoundProvider>([] { return std::make_shared<SilentSystemSoundProvider>(); });
    return slot;
}
}  // namespace

std::shared_ptr<SystemSoundProvider> systemSoundProvider() { return systemSoundSlot().get(); }
void setSystemSoundProvider(std::shared_ptr<SystemSoundProvider> provider) {
    systemSoundSlot().set(std::move(provider));
}

void playSystemSound(SystemSoundID sound) {
    if (auto provider = systemSoundProvider()) provider->playSystemSound(sound);
}

}  // namespace sys
