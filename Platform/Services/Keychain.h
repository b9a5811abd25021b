#pragma once
// The keychain password store: generic-password items by service and account (the account may be
// empty), kept in one file "<home>/Library/Keychains/keychain.json" that only the user can read
// (mode 0600, from its first byte on) and that is written atomically. Passwords are never logged
// and never part of a description. Thread-safe.

#include <optional>
#include <string>

namespace sys {

class Keychain {
public:
    // Adds the item or replaces its password. False when the store cannot be read or written, or a
    // text is not UTF-8.
    static bool setPassword(const std::string& password, const std::string& service, const std::string& account = {});
    // None when there is no such item (or the store cannot be read).
    static std::optional<std::string> passwordForService(const std::string& service, const std::string& account = {});
    // True when the item was there and is gone.
    static bool deletePasswordForService(const std::string& service, const std::string& account = {});
    // Removes every item of the service; true unless the store could not be written.
    static bool deleteAllPasswordsForService(const std::string& service);

    static std::string storePath();
};

}  // namespace sys
