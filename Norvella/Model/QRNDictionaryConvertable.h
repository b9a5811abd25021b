#pragma once
// Anything that has a dictionary form: the records of the session log and their parts.

#include "Platform/Foundation/Value.h"

namespace qrn {

class QRNDictionaryConvertable {
public:
    virtual ~QRNDictionaryConvertable() = default;
    // A new dictionary each time; callers may change it.
    virtual base::Value dictionaryRepresentation() const = 0;
};

}  // namespace qrn
