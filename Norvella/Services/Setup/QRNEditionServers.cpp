/*
 * Holds two default addresses fixed at build time and picks one by the beta flag.
 */
#include "Norvella/Services/Setup/QRNEditionServers.h"

// Set by the build for this file alone (Norvella/CMakeLists.txt).
#ifndef QRN_QA_SERVICE_URL
#define QRN_QA_SERVICE_URL ""
#endif
#ifndef QRN_QA_BETA_SERVICE_URL
#define QRN_QA_BETA_SERVICE_URL ""
#endif

namespace qrn {

const char* const QRNProductionServerURL = QRN_QA_SERVICE_URL;
const char* const QRNBetaServerURL = QRN_QA_BETA_SERVICE_URL;

std::optional<std::string> QRNEditionServerURL(bool beta) {
    std::string address = beta ? QRNBetaServerURL : QRNProductionServerURL;
    // An unset beta address gives nullopt; the production address does not step in for it.
    if (address.empty()) return std::nullopt;
    return address;
}

}  // namespace qrn
