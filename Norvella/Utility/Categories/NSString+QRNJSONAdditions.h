#pragma once
// The value a JSON text holds, through the SDK's JSON handler.

#include "Norvella/Utility/QRNJSONHandler.h"

namespace qrn {

inline std::optional<base::Value> qrn_JSONObject(const std::string& text) {
    return QRNJSONHandler::createJSONObjectWithData(text);
}

}  // namespace qrn
