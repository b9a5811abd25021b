#include "Norvella/Model/Conditions/QRNPersistentUDIDStore.h"

namespace qrn {

std::optional<base::Value> QRNPersistentUDIDStore::keychainUDIDQueryForName(
    const std::optional<std::string>& name) const {
    if (!name) return std::nullopt;
    base::Value query = base::Value::object();
    query["class"] = "genp";
    query["service"] = *name;
    return query;
}

std::optional<std::string> QRNPersistentUDIDStore::UDIDDataForName(const std::optional<std::string>& name,
                                                                   sys::KeychainStatus* status) const {
    auto query = keychainUDIDQueryForName(name);
    if (!query) {
        if (status) *status = sys::KeychainItemNotFound;
        return std::nullopt;
    }
    std::string data;
    sys::KeychainStatus result = sys::keychainAccess()->copyItemData((*query)["service"].get<std::string>(), data);
    if (status) *status = result;
    if (result != sys::KeychainSuccess) return std::nullopt;
    return data;
}

bool QRNPersistentUDIDStore::storeUDIDData(const std::string& data, const std::optional<std::string>& name) {
    auto query = keychainUDIDQueryForName(name);
    if (!query) return false;
    return sys::keychainAccess()->addItem((*query)["service"].get<std::string>(), data) == sys::KeychainSuccess;
}

bool QRNPersistentUDIDStore::removeUDIDWithName(const std::optional<std::string>& name) {
    auto query = keychainUDIDQueryForName(name);
    if (!query) return false;
    return sys::keychainAccess()->deleteItems((*query)["service"].get<std::string>()) == sys::KeychainSuccess;
}

}  // namespace qrn
