#pragma once
// Makes the SDK's errors for the services that turn a failed answer into one.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"

#include <string>

namespace qrn {

class QRNErrorFactory : public base::Object {
public:
    virtual ~QRNErrorFactory() = default;
    virtual base::ErrorPtr errorWithMessage(const std::string& message) const;
};

}  // namespace qrn
