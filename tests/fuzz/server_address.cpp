// The server address setting: the parsing check answers as the pattern does (on short ASCII text,
// where the pattern finishes within its work limit and digits are the same).
#include "Norvella/Services/Setup/QRNRegularExpressionValidator.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static qrn::QRNServerURLValidator validator;
    std::string address(fuzzing::text(data, size));
    std::size_t visited = 0;
    bool parsed = qrn::QRNServerURLValidator::matchesServerAddress(address, &visited);
    if (visited > 3 * address.size()) std::abort();
    bool ascii = true;
    for (unsigned char c : address) ascii = ascii && c < 0x80;
    if (ascii && address.size() <= 24 && parsed != validator.QRNRegularExpressionValidator::validate(address))
        std::abort();
    return 0;
}
