/*
 * Keeps one generated identifier in the keychain: reading comes first, and only a missing item
 * leads to generating and storing a new one. The keychain calls take their service name from
 * service(), so replacing the base query redirects them together.
 */
#include "Quillory/Shared/Utility/QLYAppSpecificUDID.h"

#include "Platform/Foundation/UUID.h"
#include "Platform/Services/KeychainAccess.h"

namespace qly {

QLYAppSpecificUDID::QLYAppSpecificUDID() : baseQuery_({{"class", "genp"}, {"service", KeychainServiceIdentifier}}) {}

std::string QLYAppSpecificUDID::service() const {
    return base::stringFor(baseQuery_, "service").value_or(KeychainServiceIdentifier);
}

std::optional<std::string> QLYAppSpecificUDID::applicationUDID() {
    std::string data;
    const sys::KeychainStatus status = sys::keychainAccess()->copyItemData(service(), data);
    if (status == sys::KeychainSuccess) return data;
    // Other failures must not create an id, since a stored one may exist and merely be unreadable
    // now.
    if (status != sys::KeychainItemNotFound) return std::nullopt;
    data = generateUDID();
    writeDataToKeychain(data);
    return data;
}

std::string QLYAppSpecificUDID::generateUDID() { return base::randomUUIDString(); }

bool QLYAppSpecificUDID::writeDataToKeychain(const std::string& data) {
    return sys::keychainAccess()->addItem(service(), data) == sys::KeychainSuccess;
}

void QLYAppSpecificUDID::clearUDID() { sys::keychainAccess()->deleteItems(service()); }

}  // namespace qly
