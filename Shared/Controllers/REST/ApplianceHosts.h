#pragma once
// An appliance's host as the console writes it into URLs and as the system's resolver names it.
// Any thread.

#include <string>
#include <string_view>
#include <vector>

namespace vko::hosts {

// The address as it stands between "https://" and ":12443": a name or IPv4 address as it is, an
// IPv6 address in brackets. Characters that have no place in a host are encoded, so an address
// can never add a path, a user or a port of its own.
std::string forURL(std::string_view address);

// An IPv6 literal without its brackets, as the resolver takes it.
std::string unbracketed(const std::string& host);

// The addresses the system's resolver gives for a host, as text; none when it gives none. Under a
// loopback-only run (the tests) no name beyond loopback is looked up.
std::vector<std::string> systemAddresses(const std::string& host);

}  // namespace vko::hosts
