#pragma once
// The system sound service: short sounds and the vibration, by identifier. The machine's own
// provider has neither (a desktop does not vibrate), so a call does nothing; a host or a test may
// install another. Any thread.

#include <memory>

namespace sys {

using SystemSoundID = unsigned;
// The identifier that makes the device vibrate.
inline constexpr SystemSoundID SystemSoundIDVibrate = 4095;

class SystemSoundProvider {
public:
    virtual ~SystemSoundProvider() = default;
    virtual void playSystemSound(SystemSoundID sound) = 0;
};

// Plays nothing.
class SilentSystemSoundProvider : public SystemSoundProvider {
public:
    void playSystemSound(SystemSoundID) override {}
};

std::shared_ptr<SystemSoundProvider> systemSoundProvider();
// None goes back to the machine's own provider.
void setSystemSoundProvider(std::shared_ptr<SystemSoundProvider> provider);

void playSystemSound(SystemSoundID sound);

}  // namespace sys
