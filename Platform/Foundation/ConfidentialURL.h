#pragma once
// Whether an address may carry what only its receiver should read (credentials, screenshots, the
// link a tester installs from).

#include <string>

namespace base {

// True for an https address, and for plain http to a loopback host (the test peers); false for
// anything else, text that is no absolute URL included.
bool isConfidentialURL(const std::string& url);

}  // namespace base
