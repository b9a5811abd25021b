#pragma once
// The SDK's own errors: domain "com.norvella.error", code 0, the message under "QRNErrorMessage".

#include "Platform/Foundation/Error.h"

#include <string>

namespace qrn {

inline constexpr const char* QRNErrorDomain = "com.norvella.error";
inline constexpr const char* QRNErrorMessage = "QRNErrorMessage";

base::ErrorPtr norvellaErrorWithMessage(const std::string& message);

}  // namespace qrn
