#pragma once
// The mode's name in the wire protocol.

#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>

namespace qrn {

class QRNModeToStringMapping : public base::Object {
public:
    // "QA_MODE" for 0, "MARKET_MODE" for 1, none for any other mode.
    std::optional<std::string> stringRepresentationForMode(long long mode) const;
};

}  // namespace qrn
