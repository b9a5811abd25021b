#include "Norvella/Services/Session/QRNTimestampValidator.h"

namespace qrn {

bool QRNTimestampValidator::validate(const std::optional<std::string>& text) const {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!text || text->size() != 17 || (*text)[10] != '.') return false;
    for (size_t i = 0; i < text->size(); ++i) {
        if (i != 10 && !digit((*text)[i])) return false;
    }
    return true;
}

}  // namespace qrn
