/*
 * Keeps the passcode in one keychain item and the gate's on/off setting in the user defaults,
 * while the stored-at-load flag lives only in memory and starts as false in each run.
 */
#include "Shared/Views/Settings/Passcode.h"

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/Keychain.h"

#include <atomic>

namespace vko {

namespace {
// The static inside the function is created on first use, so the flag is ready whatever the order
// in which globals are initialised.
std::atomic<bool>& passwordIsStoredFlag() {
    static std::atomic<bool> flag{false};
    return flag;
}
}  // namespace

std::optional<std::string> storedPasscode() {
    return sys::Keychain::passwordForService(PasscodeService, PasscodeAccount);
}

void setStoredPasscode(const std::string& passcode) {
    sys::Keychain::setPassword(passcode, PasscodeService, PasscodeAccount);
}

void removeStoredPasscode() { sys::Keychain::deletePasswordForService(PasscodeService, PasscodeAccount); }

bool hasStoredPasscode() {
    auto passcode = storedPasscode();
    return passcode && !passcode->empty();
}

bool passwordIsStored() { return passwordIsStoredFlag().load(); }
void setPasswordIsStored(bool stored) { passwordIsStoredFlag().store(stored); }

bool requirePassword() { return base::UserDefaults::standard()->boolForKey(RequirePasswordKey); }
void setRequirePassword(bool required) { base::UserDefaults::standard()->setBool(required, RequirePasswordKey); }

}  // namespace vko
