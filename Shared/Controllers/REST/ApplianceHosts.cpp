/*
 * Converts an appliance address between its URL form and the bare form the resolver takes, and
 * lists the addresses a host resolves to. RESTHandler compares hosts in the URL form and removes
 * the brackets before each lookup.
 */
#include "Shared/Controllers/REST/ApplianceHosts.h"

#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/URLSession.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

namespace vko::hosts {

std::string forURL(std::string_view address) {
    // Brackets come off first, so "::1" and "[::1]" both end as "[::1]".
    if (address.size() >= 2 && address.front() == '[' && address.back() == ']')
        address = address.substr(1, address.size() - 2);
    // Any colon marks an IPv6 literal: "host:99" becomes "[host:99]", not a host with a port.
    if (address.find(':') != std::string_view::npos)
        return "[" + base::addingPercentEncoding(address, base::AllowedCharacters::unreserved().adding(":")) + "]";
    return base::addingPercentEncoding(address, base::AllowedCharacters::unreserved());
}

std::string unbracketed(const std::string& host) {
    return host.size() > 2 && host.front() == '[' && host.back() == ']' ? host.substr(1, host.size() - 2) : host;
}

std::vector<std::string> systemAddresses(const std::string& host) {
    std::vector<std::string> addresses;
    if (base::URLSession::isRestrictedToLoopback() && !base::isLoopbackHost(host)) return addresses;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps getaddrinfo from listing an address once per protocol.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return addresses;
    for (addrinfo* at = found; at; at = at->ai_next) {
        char text[INET6_ADDRSTRLEN] = {0};
        const void* raw = at->ai_family == AF_INET
                              ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(at->ai_addr)->sin_addr)
                              : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(at->ai_addr)->sin6_addr);
        // The cast above takes every family but IPv4 for IPv6, so the family is checked before
        // inet_ntop reads through `raw`.
        if ((at->ai_family == AF_INET || at->ai_family == AF_INET6) &&
            ::inet_ntop(at->ai_family, raw, text, sizeof text))
            if (std::find(addresses.begin(), addresses.end(), text) == addresses.end()) addresses.emplace_back(text);
    }
    ::freeaddrinfo(found);
    return addresses;
}

}  // namespace vko::hosts
