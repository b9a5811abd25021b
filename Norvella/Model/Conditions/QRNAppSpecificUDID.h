#pragma once
// The SDK's device identifier: a random UUID kept in the keychain (service
// "QRNUniqueKeychainAttributeServiceIdentifier"), so it survives restarts of the host app. Only a
// missing item leads to a new one; where the keychain cannot be used, the system's identifier for
// the vendor stands in, computed anew at every call. Nothing is cached.
//
// When no identifier can be formed at all (no vendor identifier, or below system 6.0 no Wi-Fi
// hardware address), the answer is the all-zero UUID text, so callers always get the UUID form.

#include "Platform/Foundation/Object.h"
#include "Platform/Services/KeychainAccess.h"

#include <memory>
#include <string>

namespace qrn {

class QRNPersistentUDIDStore;
class QRNUniqueIdentifierGenerator;

class QRNAppSpecificUDID : public base::Object {
public:
    static constexpr const char* KeychainServiceIdentifier = "QRNUniqueKeychainAttributeServiceIdentifier";
    static constexpr const char* UnknownIdentifier = "00000000-0000-0000-0000-000000000000";

    QRNAppSpecificUDID();
    ~QRNAppSpecificUDID() override;

    std::string applicationUDID();
    // Removes the keychain item.
    void clearUDID();
    std::string generateUniqueIdentifierForUDIDStoreFetchResultStatus(sys::KeychainStatus status);
    std::string systemSpecificUniqueIndentifier();
    std::string generateAndStoreApplicationSpecificUniqueIdentifier();

    std::shared_ptr<QRNPersistentUDIDStore> persistentUDIDStore;
    std::shared_ptr<QRNUniqueIdentifierGenerator> uniqueIdentifierGenerator;
};

}  // namespace qrn
