#pragma once
// The app passcode and the defaults around it. The passcode is one keychain item (service "Login",
// account "Admin"); an empty or missing item means no passcode is set. It is never logged.

#include <optional>
#include <string>

namespace vko {

inline constexpr const char* PasscodeService = "Login";
inline constexpr const char* PasscodeAccount = "Admin";

// User defaults: a passcode is required at every activation; the appliance list has run once
// (and added the demo appliance); the first-run intro was seen.
inline constexpr const char* RequirePasswordKey = "requirePassword";
inline constexpr const char* InitialLoadKey = "initialLoad";
inline constexpr const char* ShowedPreviewKey = "showedPreview";

// None when no item can be read.
std::optional<std::string> storedPasscode();
void setStoredPasscode(const std::string& passcode);
void removeStoredPasscode();
// A passcode of at least one character is stored.
bool hasStoredPasscode();

// Whether a passcode was stored when the passcode form or the settings screen last loaded; shared
// by the two, and not updated by saving a passcode.
bool passwordIsStored();
void setPasswordIsStored(bool stored);

bool requirePassword();
void setRequirePassword(bool required);

}  // namespace vko
