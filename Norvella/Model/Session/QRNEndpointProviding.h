#pragma once
// Named endpoints of the QA service (the passcode reset's "regenerate-passcode-url").

#include <optional>
#include <string>

namespace qrn {

inline constexpr const char* QRNRegeneratePasscodeEndpointName = "regenerate-passcode-url";

class QRNEndpointProviding {
public:
    virtual ~QRNEndpointProviding() = default;
    // The URL path stored under the name, or none.
    virtual std::optional<std::string> endpointForName(const std::string& name) const = 0;
};

}  // namespace qrn
