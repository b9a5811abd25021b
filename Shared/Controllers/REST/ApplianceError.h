#pragma once
// The failures of an exchange with an appliance, said so that its user knows what happened: the
// appliance refused the user ID or password, answered another status, could not be reached, or a
// proxy on the way could not be.

#include "Platform/Components/Promise/Promise.h"
#include "Platform/Foundation/Error.h"

#include <string>

namespace vko {

// An answer other than 200; the error's code is the status.
inline constexpr const char* ApplianceErrorDomain = "VKOApplianceErrorDomain";

// "The appliance answered status N."
base::ErrorPtr applianceStatusError(long status, const std::string& url);
// The same for a logon, where 401 and 403 say that the user ID or password was refused.
base::ErrorPtr logonStatusError(long status, const std::string& url);

// What the user is shown of a failure: the connection errors by who could not be reached, any
// other error or text as it describes itself.
std::string failureDescription(const promise::Reason& reason);

}  // namespace vko
