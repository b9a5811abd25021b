#pragma once
// A value's JSON text through the SDK's JSON handler.

#include "Norvella/Utility/QRNJSONHandler.h"

namespace qrn {

inline std::optional<std::string> qrn_JSONString(const base::Value& object) {
    return QRNJSONHandler::createJSONStringFromObject(object);
}

}  // namespace qrn
