#pragma once
// The exceptions the SDK raises on misuse; names and reasons come from the strings table.

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Object.h"

#include <optional>

namespace qrn {

enum QRNExceptionType : long long {
    QRNExceptionTypeSessionNotStarted = 0,  // the feedback form asked for with no running SDK
    QRNExceptionTypeLinkerFlags = 1,        // the linker-flag check class is missing
    QRNExceptionTypeNoServerURL = 2,        // no server address after configuration
};

class QRNExceptionFactory : public base::Object {
public:
    virtual ~QRNExceptionFactory() = default;
    // None for any other type.
    virtual std::optional<base::Exception> exceptionOfType(long long type) const;
    // Raises the exception of the type; does nothing for a type without one.
    void raiseExceptionOfType(long long type) const;
};

}  // namespace qrn
