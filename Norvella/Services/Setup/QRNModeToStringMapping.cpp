/*
 * Maps modes 0 and 1 to fixed names; any other value, such as 2, gives none.
 */
#include "Norvella/Services/Setup/QRNModeToStringMapping.h"

namespace qrn {

std::optional<std::string> QRNModeToStringMapping::stringRepresentationForMode(long long mode) const {
    if (mode == 0) return "QA_MODE";
    if (mode == 1) return "MARKET_MODE";
    return std::nullopt;
}

}  // namespace qrn
