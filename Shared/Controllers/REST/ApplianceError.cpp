/*
 * Turns an HTTP status into an error carrying a readable sentence and the failing URL, and a
 * failed promise's reason into text for the user. Logon differs from other requests only for 401
 * and 403.
 */
#include "Shared/Controllers/REST/ApplianceError.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/URLError.h"
#include "Platform/Foundation/URLRequest.h"

namespace vko {

namespace {

base::ErrorPtr statusError(long status, const std::string& url, std::string description) {
    return std::make_shared<base::Error>(
        ApplianceErrorDomain, status,
        base::Value{{base::LocalizedDescriptionKey, std::move(description)},
                    {base::URLErrorFailingURLStringKey, base::URLWithoutCredentials(url)}});
}

}  // namespace

base::ErrorPtr applianceStatusError(long status, const std::string& url) {
    return statusError(status, url, base::format("The appliance answered status %li.", status));
}

base::ErrorPtr logonStatusError(long status, const std::string& url) {
    if (status == 401 || status == 403)
        return statusError(status, url, "The appliance refused the user ID or password.");
    return applianceStatusError(status, url);
}

std::string failureDescription(const promise::Reason& reason) {
    // The domain is checked before the code, since a code has its meaning only within its domain.
    // A null error, another domain or a code not listed here falls through to the reason's own
    // description.
    if (const auto& error = reason.error(); error && error->domain() == base::URLErrorDomain) {
        switch (error->code()) {
            case base::URLErrorCannotConnectToProxy: return "A proxy could not be reached.";
            case base::URLErrorCannotConnectToHost:
            case base::URLErrorNotConnectedToInternet: return "The appliance could not be reached.";
            default: break;
        }
    }
    return reason.localizedDescription();
}

}  // namespace vko
