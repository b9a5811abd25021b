#pragma once
// Keeps the SDK's device identifier as a generic-password keychain item, by service name.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Services/KeychainAccess.h"

#include <optional>
#include <string>

namespace qrn {

class QRNPersistentUDIDStore : public base::Object {
public:
    // {"class": "genp", "service": name}; none for no name.
    std::optional<base::Value> keychainUDIDQueryForName(const std::optional<std::string>& name) const;
    // The item's data, or none; the keychain's status goes through `status` when given.
    std::optional<std::string> UDIDDataForName(const std::optional<std::string>& name,
                                               sys::KeychainStatus* status) const;
    // True when the keychain took the new item.
    bool storeUDIDData(const std::string& data, const std::optional<std::string>& name);
    bool removeUDIDWithName(const std::optional<std::string>& name);
};

}  // namespace qrn
