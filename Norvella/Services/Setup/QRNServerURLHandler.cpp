/*
 * Prefers the address already in the settings, so writing the result back keeps a configured
 * address; an empty one counts as missing.
 */
#include "Norvella/Services/Setup/QRNServerURLHandler.h"

#include "Norvella/Services/Setup/QRNEditionServers.h"

namespace qrn {

std::optional<std::string> QRNServerURLHandler::serverURLForSettings(const QRNPrivateSetting& settings) const {
    auto address = settings.serverURL();
    if (address && !address->empty()) return address;
    if (settings.serverType() != 0) return std::nullopt;
    return QRNEditionServerURL(settings.betaEnabled());
}

}  // namespace qrn
