/*
 * Reads the service's error name out of an error and classifies it; both predicates go through
 * qrn_errorMessage, so an error of another domain is neither known nor transient.
 */
#include "Norvella/Services/Network/QRNErrorNames.h"

#include "Norvella/Utility/Categories/NSError+QRNAdditions.h"

namespace qrn {

std::optional<std::string> qrn_errorMessage(const base::ErrorPtr& error) {
    if (!error || error->domain() != QRNErrorDomain) return std::nullopt;
    return base::stringFor(error->userInfo(), QRNErrorMessage);
}

const std::set<std::string>& qrn_knownErrorMessages() {
    static const auto& names = *new std::set<std::string>{
        // never destroyed: threads read it while the process quits
        QRNErrorApplicationInactive, QRNErrorBadAddress, QRNErrorBadApplication,      QRNErrorBadCredentials,
        QRNErrorBadEnvironment,      QRNErrorBadSession, QRNErrorInternalServerError, QRNErrorTooManyDevices,
    };
    return names;
}

bool qrn_isKnownNorvellaError(const base::ErrorPtr& error) {
    auto name = qrn_errorMessage(error);
    return name && qrn_knownErrorMessages().count(*name) > 0;
}

bool qrn_isTransientFailure(const base::ErrorPtr& error) {
    auto name = qrn_errorMessage(error);
    if (!name) return false;
    // "NO_CONNECTION" is transient yet absent from the known set, so neither predicate can stand
    // in for the other.
    if (*name == QRNErrorInternalServerError || *name == QRNErrorNoConnection) return true;
    // Any other name, such as "RETRY_LATER", counts only when the flag is a boolean true; the type
    // is checked before the value is read.
    const auto& info = error->userInfo();
    return info.contains(QRNConnectionFailedKey) && info[QRNConnectionFailedKey].is_boolean() &&
           info[QRNConnectionFailedKey].get<bool>();
}

}  // namespace qrn
