/*
 * Offers two unrelated identifiers: the random one is new on each call, while the hashed one
 * repeats as long as the fetcher reports the same address.
 */
#include "Norvella/Model/Conditions/QRNUniqueIdentifierGenerator.h"

#include "Norvella/Model/Conditions/QRNInterfaceDataFetcher.h"
#include "Norvella/Utility/Categories/NSString+QRNCrypto.h"
#include "Platform/Foundation/UUID.h"

namespace qrn {

QRNUniqueIdentifierGenerator::QRNUniqueIdentifierGenerator()
    : interfaceDataFetcher(std::make_shared<QRNInterfaceDataFetcher>(QRNInterfaceDataFetcher::WiFiInterfaceName)) {}

std::string QRNUniqueIdentifierGenerator::generateIdentifierData() const { return base::randomUUIDString(); }

std::optional<std::string> QRNUniqueIdentifierGenerator::generateIdentifierBasedOnMACAddress() const {
    // The fetcher is a public member that can be replaced or set to null, so it is tested before
    // it is asked.
    if (!interfaceDataFetcher || !interfaceDataFetcher->macAddress()) return std::nullopt;
    return qrn_MD5String(*interfaceDataFetcher->macAddress());
}

}  // namespace qrn
