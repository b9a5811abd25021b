// Both Base64 coders, the platform's and the SDK's: any text decodes or is refused, the two agree
// on strict decoding, and any bytes come back from their encoding.
#include "Norvella/Utility/QRNBASE64Coder.h"
#include "Platform/Foundation/Base64.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = fuzzing::text(data, size);
    auto strict = base::base64DecodeToString(input);
    (void)base::base64Decode(input, base::Base64DecodingOptions::IgnoreUnknownCharacters);
    auto sdk = qrn::QRNBASE64Coder::decode(input);
    if (strict && sdk && *strict != *sdk) std::abort();

    std::string encoded = base::base64Encode(input);
    if (qrn::QRNBASE64Coder::encode(input) != encoded) std::abort();
    if (base::base64DecodeToString(encoded) != std::string(input)) std::abort();
    if (qrn::QRNBASE64Coder::decode(encoded) != std::string(input)) std::abort();
    return 0;
}
