/*
 * Parses an address and accepts https for any host, but plain http only for a loopback host.
 */
#include "Platform/Foundation/ConfidentialURL.h"

#include "Platform/Foundation/URLRequest.h"

namespace base {

bool isConfidentialURL(const std::string& url) {
    auto parts = URLComponents::fromString(url);
    if (!parts) return false;
    return parts->scheme == "https" || (parts->scheme == "http" && isLoopbackHost(parts->host));
}

}  // namespace base
