#pragma once
// The keychain password store: generic-password items by service and account (the account may be
// empty), of the app's home. Where the session's Secret Service answers, the items are kept there
// (SessionSecrets.h), and the items of a file an earlier run left move over at the home's first
// use; else in one file "<home>/Library/Keychains/keychain.json" that only the user can read (mode
// 0600, from its first byte on) and that is written atomically, said once per home as secrets kept
// unencrypted. Passwords are never logged and never part of a description. Thread-safe.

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

    // The same for an item that can be had again (a session token), without waiting for the disk:
    // the change is made in memory at once, and every read sees it; it reaches the disk, written
    // atomically as every change is, with the next change that waits for the disk, within
    // MaximumUnsavedDelay, or at the process's exit, whichever comes first. A write that fails then
    // loses it. False when the store cannot be read, a text is not UTF-8 (set), or there was no
    // such item (delete).
    static constexpr double MaximumUnsavedDelay = 1.0;
    static bool setPasswordSoon(const std::string& password, const std::string& service,
                                const std::string& account = {});
    static bool deletePasswordSoon(const std::string& service, const std::string& account = {});
    // Removes every item of the service; true unless the store could not be written.
    static bool deleteAllPasswordsForService(const std::string& service);

    // Whether the home's items can be read at all (a missing item may otherwise be there): false
    // too where the session's Secret Service could not be used (a keyring left locked).
    static bool canBeRead();

    // The file's path, where the items are or would be kept without a Secret Service.
    static std::string storePath();
};

}  // namespace sys
