/*
 * Computes the Adler-32 checksum of a byte run and prints it in decimal or in lower-case
 * hexadecimal without leading zeros. Empty or null input gives 1.
 */
#include "Norvella/Services/AppKey/QRNAdler32.h"

#include "Platform/Foundation/Format.h"

namespace qrn {

namespace {
constexpr std::uint32_t modulus = 65521;
// The most bytes that can be summed before b can overflow 32 bits.
constexpr std::size_t blockSize = 5552;
}  // namespace

std::uint32_t QRNAdler32::adler32(const std::uint8_t* bytes, std::size_t size) const {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    while (bytes && size > 0) {
        std::size_t block = size < blockSize ? size : blockSize;
        size -= block;
        while (block-- > 0) {
            a += *bytes++;
            b += a;
        }
        // Reducing once per block is enough, since neither sum can overflow within one.
        a %= modulus;
        b %= modulus;
    }
    // For "a" (97), a is 1 + 97 = 98 and b is 98, giving 6422626, or 620062 in hexadecimal.
    return (b << 16) | a;
}

std::string QRNAdler32::checksumForString(const std::string& text) const {
    auto sum = adler32(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return base::format("%lu", static_cast<unsigned long>(sum));
}

std::string QRNAdler32::hexadecimalChecksumForString(const std::string& text) const {
    auto sum = adler32(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return base::format("%lx", static_cast<unsigned long>(sum));
}

}  // namespace qrn
