#pragma once
// Makes device identifiers: a new random UUID, or the digest of the Wi-Fi hardware address.

#include "Platform/Foundation/Object.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNInterfaceDataFetcher;

class QRNUniqueIdentifierGenerator : public base::Object {
public:
    // Reads the Wi-Fi interface now.
    QRNUniqueIdentifierGenerator();

    // A new random UUID in its text form (as the bytes of its UTF-8 text).
    std::string generateIdentifierData() const;
    // The MD5 of the Wi-Fi hardware address in UUID form; none while that address is unknown.
    std::optional<std::string> generateIdentifierBasedOnMACAddress() const;

    std::shared_ptr<QRNInterfaceDataFetcher> interfaceDataFetcher;
};

}  // namespace qrn
