#include "Norvella/Services/Setup/QRNLoggerSetupValidator.h"

#include "Norvella/Model/Settings/QRNSettingsRedaction.h"
#include "Norvella/Services/Setup/QRNEditionServers.h"
#include "Norvella/Services/Setup/QRNLinkerFlagsCheck.h"
#include "Norvella/Services/Setup/QRNRegularExpressionValidator.h"
#include "Norvella/Utility/Categories/NSError+QRNAdditions.h"
#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/Foundation/Format.h"

namespace qrn {

// Registered beside the check that looks for it: a program that links the validator has the class.
BASE_REGISTER_CLASS(QRNLinkerFlagsCheck, "QRNLinkerFlagsCheck");

QRNLoggerSetupValidator::QRNLoggerSetupValidator()
    : otherLinkerFlagsSetCorrectly(base::classNamed("QRNLinkerFlagsCheck").has_value()) {}

std::string QRNLoggerSetupValidator::text(const std::string& key) const {
    return stringsManager ? stringsManager->localizedString(key) : QRNLocalizedString(key);
}

bool QRNLoggerSetupValidator::isSetupValidForLogger(const QRNPrivateSetting& loggerSettings,
                                                    base::ErrorPtr* error) const {
    return checkLinkerFlags() && checkServerUrlConfigured(loggerSettings, error);
}

bool QRNLoggerSetupValidator::checkLinkerFlags() const {
    if (!otherLinkerFlagsSetCorrectly) {
        (exceptionFactory ? exceptionFactory : std::make_shared<QRNExceptionFactory>())
            ->raiseExceptionOfType(QRNExceptionTypeLinkerFlags);
    }
    return true;
}

bool QRNLoggerSetupValidator::checkServerUrlConfigured(const QRNPrivateSetting& loggerSettings,
                                                       base::ErrorPtr* error) const {
    auto address = loggerSettings.serverURL();
    // A build without a QA service: the SDK runs on, keeping its records and sending nothing.
    if ((!address || address->empty()) && loggerSettings.serverType() == 0 &&
        !QRNEditionServerURL(loggerSettings.betaEnabled())) {
        return true;
    }
    if (!address || address->empty()) {
        (exceptionFactory ? exceptionFactory : std::make_shared<QRNExceptionFactory>())
            ->raiseExceptionOfType(QRNExceptionTypeNoServerURL);
        return false;
    }
    if (!QRNServerURLValidator().validateServerURLString(address)) {
        if (error) {
            // The error is logged or shown: a user part of the address stays out of it.
            *error = norvellaErrorWithMessage(
                base::format(text("The server URL %@ is invalid. Please provide valid server URL address."),
                             *QRNRedactedServerURL(address)));
        }
        return false;
    }
    return true;
}

}  // namespace qrn
