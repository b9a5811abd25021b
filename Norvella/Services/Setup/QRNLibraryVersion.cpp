/*
 * Copies the provider's version name and number into the settings; without a provider neither
 * setting is written.
 */
#include "Norvella/Services/Setup/QRNLibraryVersion.h"

namespace qrn {

void QRNLibraryVersionHandler::setupLibraryVersionForSettings(QRNPrivateSetting& settings) const {
    if (!versionProvider) return;
    settings.setLibraryVersionName(versionProvider->versionName());
    settings.setLibraryVersionNumber(versionProvider->versionNumber());
}

}  // namespace qrn
