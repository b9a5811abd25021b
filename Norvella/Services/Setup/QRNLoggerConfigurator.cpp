/*
 * Runs the injected collaborators over one settings object in a fixed order, skipping an absent
 * one, so the theme factory already sees the flags and address set.
 */
#include "Norvella/Services/Setup/QRNLoggerConfigurator.h"

namespace qrn {

void QRNLoggerConfigurator::configureLogger(QRNPrivateSetting& settings, const std::optional<std::string>&) const {
    if (libraryFlagsConfigurator) libraryFlagsConfigurator->configureFlagsForSettings(settings);
    // An answer of none is still passed to the setter.
    if (serverURLHandler) settings.setServerURL(serverURLHandler->serverURLForSettings(settings));
    if (themeFactory) {
        auto theme = themeFactory->createThemeForSettings(settings);
        // A null theme from the factory reaches the installer too.
        if (themeInstaller) themeInstaller(std::move(theme));
    }
    if (libraryVersionHandler) libraryVersionHandler->setupLibraryVersionForSettings(settings);
    if (modeToStringMapping)
        settings.setRequestNorvellaMode(modeToStringMapping->stringRepresentationForMode(settings.mode()));
    if (NSLogChanger) NSLogChanger->changeNSLogToQRNLogWithSettings(settings);
}

}  // namespace qrn
