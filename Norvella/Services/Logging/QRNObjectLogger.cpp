#include "Norvella/Services/Logging/QRNObjectLogger.h"

#include "Norvella/Services/Logging/QRNProxy.h"

namespace qrn {

void QRNObjectLogger::registerObjectForLogging(base::ObjectPtr& reference) {
    if (!reference) return;
    // Weakly: a host's object must not keep a stopped start's session alive.
    reference = QRNProxy::proxyWithObject(std::move(reference), currentSession);
}

}  // namespace qrn
