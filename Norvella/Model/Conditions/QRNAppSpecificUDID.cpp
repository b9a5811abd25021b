/*
 * Answers an identifier for the app, preferring one kept in the keychain. A stored value is
 * returned when it is readable text; a missing one is generated and stored; other outcomes fall
 * back to an identifier from the system, which is not stored. The keychain status decides between
 * these paths.
 */
#include "Norvella/Model/Conditions/QRNAppSpecificUDID.h"

#include "Norvella/Model/Conditions/QRNPersistentUDIDStore.h"
#include "Norvella/Model/Conditions/QRNUniqueIdentifierGenerator.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Utility/QRNConsoleLog.h"
#include "Norvella/Utility/QRNUtilities.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Services/Device.h"

namespace qrn {

QRNAppSpecificUDID::QRNAppSpecificUDID()
    : persistentUDIDStore(std::make_shared<QRNPersistentUDIDStore>()),
      uniqueIdentifierGenerator(std::make_shared<QRNUniqueIdentifierGenerator>()) {}

QRNAppSpecificUDID::~QRNAppSpecificUDID() = default;

std::string QRNAppSpecificUDID::applicationUDID() {
    sys::KeychainStatus status = sys::KeychainSuccess;
    // The status matters only when no data comes back; it then tells an absent item from a failed
    // read.
    auto data = persistentUDIDStore->UDIDDataForName(KeychainServiceIdentifier, &status);
    if (data) {
        if (base::isValidUTF8(*data)) return *data;
        // Stored bytes that are no text cannot be sent; they are left for clearUDID.
        return systemSpecificUniqueIndentifier();
    }
    return generateUniqueIdentifierForUDIDStoreFetchResultStatus(status);
}

// After a successful removal the next applicationUDID call finds no item and generates a new
// value.
void QRNAppSpecificUDID::clearUDID() { persistentUDIDStore->removeUDIDWithName(KeychainServiceIdentifier); }

std::string QRNAppSpecificUDID::generateUniqueIdentifierForUDIDStoreFetchResultStatus(sys::KeychainStatus status) {
    if (status == sys::KeychainMissingEntitlement) {
        QRNWarningLog(QRNLocalizedString(
            "[Norvella] Cannot find application-identifier entitlement, access to keychain is denied"));
        return systemSpecificUniqueIndentifier();
    }
    // Only a definite "not found" leads to a new stored value. Another error does not show that
    // the item is absent, so nothing is written over it.
    if (status == sys::KeychainItemNotFound) return generateAndStoreApplicationSpecificUniqueIdentifier();
    return systemSpecificUniqueIndentifier();
}

std::string QRNAppSpecificUDID::systemSpecificUniqueIndentifier() {
    // The system version picks the source: the MAC address below the limit, the vendor identifier
    // from it upwards. Either may be missing, and UnknownIdentifier then stands in.
    if (QRNUtilities::systemVersion() < 60000) {
        return uniqueIdentifierGenerator->generateIdentifierBasedOnMACAddress().value_or(UnknownIdentifier);
    }
    return sys::Device::currentDevice()->identifierForVendor().value_or(UnknownIdentifier);
}

std::string QRNAppSpecificUDID::generateAndStoreApplicationSpecificUniqueIdentifier() {
    std::string identifier = uniqueIdentifierGenerator->generateIdentifierData();
    // The new value is answered even when it could not be kept; the next call makes another.
    persistentUDIDStore->storeUDIDData(identifier, KeychainServiceIdentifier);
    return identifier;
}

}  // namespace qrn
