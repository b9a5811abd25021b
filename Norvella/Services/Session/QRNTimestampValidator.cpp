/*
 * Checks ASCII names character by character and leaves others to the base class.
 */
#include "Norvella/Services/Session/QRNTimestampValidator.h"

#include <algorithm>

namespace qrn {

bool QRNTimestampValidator::validate(const std::optional<std::string>& text) const {
    if (!text) return false;
    // The cast matters where char is signed: bytes from 0x80 up would be negative and pass as
    // ASCII.
    auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    if (!std::all_of(text->begin(), text->end(), ascii)) return QRNRegularExpressionValidator::validate(text);
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // "1700000000.123456" passes, with 17 characters and the point at index 10.
    if (text->size() != 17 || (*text)[10] != '.') return false;
    for (size_t i = 0; i < text->size(); ++i) {
        if (i != 10 && !digit((*text)[i])) return false;
    }
    return true;
}

}  // namespace qrn
