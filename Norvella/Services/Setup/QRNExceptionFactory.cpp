/*
 * Turns a misuse type into an exception whose name and reason go through QRNLocalizedString. The
 * switch only picks the two keys, and raising builds on the same lookup.
 */
#include "Norvella/Services/Setup/QRNExceptionFactory.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"

namespace qrn {

std::optional<base::Exception> QRNExceptionFactory::exceptionOfType(long long type) const {
    const char* name = nullptr;
    const char* reason = nullptr;
    switch (type) {
        case QRNExceptionTypeSessionNotStarted:
            name = "Norvella: session not started";
            reason = "You tried to use [QRNLogger feedback] before [QRNLogger startNewSessionWithApplicationKey]";
            break;
        case QRNExceptionTypeLinkerFlags:
            name = "Norvella: Setup incomplete";
            reason = "Please make sure you have added -all_load and -ObjC to OTHER_LINKER_FLAGS of your project";
            break;
        case QRNExceptionTypeNoServerURL:
            name = "Norvella: Setup incomplete";
            reason =
                "Please make sure you have configured server address with method [[QRNLogger settings] setServerURL:]";
            break;
        // Leaving here keeps the null name and reason from reaching the lookup below; type 3, for
        // instance, gets no exception.
        default: return std::nullopt;
    }
    return base::Exception(QRNLocalizedString(name), QRNLocalizedString(reason));
}

void QRNExceptionFactory::raiseExceptionOfType(long long type) const {
    // The call is virtual, so a subclass that overrides exceptionOfType also changes what is
    // thrown here.
    if (auto exception = exceptionOfType(type)) throw *exception;
}

}  // namespace qrn
