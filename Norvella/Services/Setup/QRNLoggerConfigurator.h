#pragma once
// Applies the configuration to the start's settings, in order: mode flags, server address, theme,
// library version, mode name, platform-log redirection.

#include "Norvella/Model/Settings/QRNSetting.h"
#include "Norvella/Services/Setup/QRNLibraryFlagsConfigurator.h"
#include "Norvella/Services/Setup/QRNLibraryVersion.h"
#include "Norvella/Services/Setup/QRNModeToStringMapping.h"
#include "Norvella/Services/Setup/QRNNSLogChanging.h"
#include "Norvella/Services/Setup/QRNServerURLHandler.h"
#include "Norvella/Services/Setup/QRNThemeCreating.h"
#include "Platform/Components/Injection/Injectable.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNLoggerConfigurator : public base::Object {
public:
    static di::Requirements injectionRequires() {
        return {di::property("serverURLHandler", &QRNLoggerConfigurator::serverURLHandler),
                di::property("themeFactory", &QRNLoggerConfigurator::themeFactory),
                di::property("libraryVersionHandler", &QRNLoggerConfigurator::libraryVersionHandler),
                di::property("libraryFlagsConfigurator", &QRNLoggerConfigurator::libraryFlagsConfigurator),
                di::property("modeToStringMapping", &QRNLoggerConfigurator::modeToStringMapping),
                di::property("NSLogChanger", &QRNLoggerConfigurator::NSLogChanger)};
    }

    // The logger is reached through its settings (the settings facade, so every write passes the
    // property-list locks); the application key is not used here.
    void configureLogger(QRNPrivateSetting& loggerSettings, const std::optional<std::string>& applicationID) const;

    std::shared_ptr<QRNServerURLHandling> serverURLHandler;
    std::shared_ptr<QRNThemeCreating> themeFactory;
    std::shared_ptr<QRNLibraryVersionHandler> libraryVersionHandler;
    std::shared_ptr<QRNLibraryFlagsConfigurator> libraryFlagsConfigurator;
    std::shared_ptr<QRNModeToStringMapping> modeToStringMapping;
    std::shared_ptr<QRNNSLogChanging> NSLogChanger;
    // Makes the created theme the process's current one (the theme manager's setter).
    std::function<void(std::shared_ptr<base::Object> theme)> themeInstaller;
};

}  // namespace qrn
