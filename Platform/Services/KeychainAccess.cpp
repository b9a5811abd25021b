/*
 * Answers keychain calls with status codes, either by translating the plain results of the
 * Keychain store or from a map held in memory. Callers get their object from keychainAccess(),
 * whose slot has a factory for the store-backed kind until setKeychainAccess puts another in. The
 * store reports only success or failure, so the store-backed methods ask it further questions to
 * find out which status fits.
 */
#include "Platform/Services/KeychainAccess.h"

#include "Platform/Services/Keychain.h"
#include "Platform/Services/ProviderSlot.h"

namespace sys {

namespace {

// Allocated once and never deleted, so the slot can still be used while other static objects are
// destroyed at exit.
ProviderSlot<KeychainAccess>& keychainAccessSlot() {
    static auto& slot = *new ProviderSlot<KeychainAccess>([] { return std::make_shared<SystemKeychainAccess>(); });
    return slot;
}

// Why the store gave no item: there is none, or the store cannot be read at all.
KeychainStatus statusOfMissingItem() {
    // Tested first, so a home without a store path gives KeychainNotAvailable and not the read
    // error.
    if (Keychain::storePath().empty()) return KeychainNotAvailable;
    return Keychain::canBeRead() ? KeychainItemNotFound : KeychainIOError;
}

}  // namespace

KeychainStatus SystemKeychainAccess::copyItemData(const std::string& service, std::string& data) {
    if (auto stored = Keychain::passwordForService(service)) {
        data = *stored;
        return KeychainSuccess;
    }
    return statusOfMissingItem();
}

KeychainStatus SystemKeychainAccess::addItem(const std::string& service, const std::string& data) {
    // The lookup has to come first, because setPassword would replace an existing password instead
    // of refusing.
    if (Keychain::passwordForService(service)) return KeychainDuplicateItem;
    if (Keychain::storePath().empty()) return KeychainNotAvailable;
    return Keychain::setPassword(data, service) ? KeychainSuccess : KeychainIOError;
}

KeychainStatus SystemKeychainAccess::deleteItems(const std::string& service) {
    // deleteAllPasswordsForService is also true when nothing was there, so this lookup is what
    // tells a missing item from a removed one. It sees the empty account, while the delete takes
    // the service's items of every account.
    if (!Keychain::passwordForService(service)) return statusOfMissingItem();
    return Keychain::deleteAllPasswordsForService(service) ? KeychainSuccess : KeychainIOError;
}

KeychainStatus FakeKeychainAccess::copyItemData(const std::string& service, std::string& data) {
    std::lock_guard lock(mutex_);
    if (forced_) return *forced_;
    auto it = items_.find(service);
    if (it == items_.end()) return KeychainItemNotFound;
    data = it->second;
    return KeychainSuccess;
}

KeychainStatus FakeKeychainAccess::addItem(const std::string& service, const std::string& data) {
    std::lock_guard lock(mutex_);
    if (forced_) return *forced_;
    // Comes after the forced status and before the duplicate check: with KeychainIOError set here,
    // adding a service that already has an item gives -36, not -25299.
    if (addStatus_) return *addStatus_;
    if (items_.count(service)) return KeychainDuplicateItem;
    items_[service] = data;
    return KeychainSuccess;
}

KeychainStatus FakeKeychainAccess::deleteItems(const std::string& service) {
    std::lock_guard lock(mutex_);
    if (forced_) return *forced_;
    return items_.erase(service) ? KeychainSuccess : KeychainItemNotFound;
}

void FakeKeychainAccess::setForcedStatus(std::optional<KeychainStatus> status) {
    std::lock_guard lock(mutex_);
    forced_ = status;
}

void FakeKeychainAccess::setAddStatus(std::optional<KeychainStatus> status) {
    std::lock_guard lock(mutex_);
    addStatus_ = status;
}

// Like item(), this passes by both set statuses, so the map can be filled and looked at while the
// operations are made to fail.
void FakeKeychainAccess::setItem(const std::string& service, const std::string& data) {
    std::lock_guard lock(mutex_);
    items_[service] = data;
}

std::optional<std::string> FakeKeychainAccess::item(const std::string& service) {
    std::lock_guard lock(mutex_);
    auto it = items_.find(service);
    if (it == items_.end()) return std::nullopt;
    return it->second;
}

std::shared_ptr<KeychainAccess> keychainAccess() { return keychainAccessSlot().get(); }
void setKeychainAccess(std::shared_ptr<KeychainAccess> access) { keychainAccessSlot().set(std::move(access)); }

}  // namespace sys
