#pragma once
// Checks the set-up before a start: the SDK's classes linked whole, and a well-formed server address.

#include "Norvella/Model/Settings/QRNSetting.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Setup/QRNExceptionFactory.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Foundation/Error.h"

#include <memory>

namespace qrn {

class QRNLoggerSetupValidator : public base::Object {
public:
    static di::Requirements injectionRequires() {
        return {di::property("exceptionFactory", &QRNLoggerSetupValidator::exceptionFactory),
                di::property("stringsManager", &QRNLoggerSetupValidator::stringsManager)};
    }

    // Looks the linker-flag check class up by name.
    QRNLoggerSetupValidator();

    // checkLinkerFlags, then (only when it passes) checkServerUrlConfigured. The logger is reached
    // through its settings.
    bool isSetupValidForLogger(const QRNPrivateSetting& loggerSettings, base::ErrorPtr* error) const;
    // Raises "Setup incomplete" (type 1) when the check class is missing.
    bool checkLinkerFlags() const;
    // Raises "Setup incomplete" (type 2) for a missing or empty address; an address the pattern
    // refuses answers false with an SDK error naming it.
    bool checkServerUrlConfigured(const QRNPrivateSetting& loggerSettings, base::ErrorPtr* error) const;

    std::shared_ptr<QRNExceptionFactory> exceptionFactory;
    std::shared_ptr<QRNStringsManager> stringsManager;
    bool otherLinkerFlagsSetCorrectly = false;

private:
    std::string text(const std::string& key) const;
};

}  // namespace qrn
