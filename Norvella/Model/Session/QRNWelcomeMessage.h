#pragma once
// The welcome message of the session descriptor, one per injector.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/URLRequest.h"

#include <optional>
#include <string>

namespace qrn {

class QRNWelcomeMessage : public base::Object {
public:
    std::optional<std::string> messageString;
    std::optional<std::string> messageURL;
    std::optional<std::string> messageHash;

    // The address the tutorial may show: only an https one, never a page of plain http or
    // another scheme.
    std::optional<std::string> presentableURL() const {
        if (!messageURL) return std::nullopt;
        auto parts = base::URLComponents::fromString(*messageURL);
        if (!parts || parts->scheme != "https") return std::nullopt;
        return messageURL;
    }
};

}  // namespace qrn
