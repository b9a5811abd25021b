#pragma once
// The Adler-32 checksum (RFC 1950) of bytes and of a text's UTF-8 bytes.

#include "Platform/Foundation/Object.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qrn {

class QRNAdler32 : public base::Object {
public:
    std::uint32_t adler32(const std::uint8_t* bytes, std::size_t size) const;
    // Decimal.
    std::string checksumForString(const std::string& text) const;
    // Lower-case hexadecimal without leading zeros.
    std::string hexadecimalChecksumForString(const std::string& text) const;
};

}  // namespace qrn
