#pragma once
// Keychain items of one service with the keychain's status codes, for callers that act on why a
// read failed (no item yet, no access, a damaged store). The machine's own access goes through the
// keychain store (Keychain.h), whose items it reads and writes with the empty account; a fake
// keeps items in memory and can be made to answer one status for everything.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace sys {

using KeychainStatus = int;
inline constexpr KeychainStatus KeychainSuccess = 0;
inline constexpr KeychainStatus KeychainIOError = -36;
inline constexpr KeychainStatus KeychainNotAvailable = -25291;
inline constexpr KeychainStatus KeychainDuplicateItem = -25299;
inline constexpr KeychainStatus KeychainItemNotFound = -25300;
// The app lacks the entitlement the keychain needs.
inline constexpr KeychainStatus KeychainMissingEntitlement = -34018;

class KeychainAccess {
public:
    virtual ~KeychainAccess() = default;
    // The item's data on success.
    virtual KeychainStatus copyItemData(const std::string& service, std::string& data) = 0;
    // Fails with KeychainDuplicateItem when the service already has an item.
    virtual KeychainStatus addItem(const std::string& service, const std::string& data) = 0;
    // KeychainItemNotFound when there was nothing to delete.
    virtual KeychainStatus deleteItems(const std::string& service) = 0;
};

class SystemKeychainAccess : public KeychainAccess {
public:
    KeychainStatus copyItemData(const std::string& service, std::string& data) override;
    KeychainStatus addItem(const std::string& service, const std::string& data) override;
    KeychainStatus deleteItems(const std::string& service) override;
};

class FakeKeychainAccess : public KeychainAccess {
public:
    KeychainStatus copyItemData(const std::string& service, std::string& data) override;
    KeychainStatus addItem(const std::string& service, const std::string& data) override;
    KeychainStatus deleteItems(const std::string& service) override;

    // Every operation answers this status and changes nothing; none returns to normal answers.
    void setForcedStatus(std::optional<KeychainStatus> status);
    // Only adding fails with this status (reads and deletes keep working); none returns to normal.
    void setAddStatus(std::optional<KeychainStatus> status);
    void setItem(const std::string& service, const std::string& data);
    std::optional<std::string> item(const std::string& service);

private:
    std::mutex mutex_;
    std::optional<KeychainStatus> forced_;
    std::optional<KeychainStatus> addStatus_;
    std::map<std::string, std::string> items_;
};

std::shared_ptr<KeychainAccess> keychainAccess();
void setKeychainAccess(std::shared_ptr<KeychainAccess> access);

}  // namespace sys
