#pragma once
// JSON text from values and values from JSON data; failures are warning lines and none, never
// exceptions.

#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>

namespace qrn {

class QRNJSONHandler {
public:
    // Compact JSON of an array or dictionary, each ill-formed UTF-8 sequence in its text written as
    // U+FFFD; none (with a warning line) for anything else and for numbers that are not finite.
    static std::optional<std::string> createJSONStringFromObject(const base::Value& object);
    // The array or dictionary the data holds; none (with a warning line) for no data, for data that
    // is not JSON and for a top-level value that is neither.
    static std::optional<base::Value> createJSONObjectWithData(const std::optional<std::string>& data);
};

}  // namespace qrn
