#pragma once
// The welcome message of the session descriptor, one per injector.

#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>

namespace qrn {

class QRNWelcomeMessage : public base::Object {
public:
    std::optional<std::string> messageString;
    std::optional<std::string> messageURL;
    std::optional<std::string> messageHash;
};

}  // namespace qrn
