/*
 * Hashes the text and prints the 16 digest bytes in order, with dashes after bytes 4, 6, 8 and 10;
 * no UUID version bits are set.
 */
#include "Norvella/Utility/Categories/NSString+QRNCrypto.h"

#include "Platform/Foundation/Digest.h"
#include "Platform/Foundation/Format.h"

namespace qrn {

std::string qrn_MD5String(const std::string& text) {
    const base::MD5Digest d = base::md5(std::string_view(text));
    return base::format("%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", d[0], d[1], d[2], d[3],
                        d[4], d[5], d[6], d[7], d[8], d[9], d[10], d[11], d[12], d[13], d[14], d[15]);
}

}  // namespace qrn
