/*
 * Turns a login error name into the text shown to the user: the one public method searches a table
 * that is built on the first call and shared by every later one, and falls back to a generic text
 * when a name has no entry.
 */
#include "Norvella/Services/Network/QRNErrorMessageProvider.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Network/QRNErrorNames.h"
#include "Platform/Foundation/Log.h"

#include <map>
#include <mutex>

namespace qrn {

namespace {

// Looked up once, when first asked, and kept for the process.
const std::map<std::string, std::string>& loginTexts() {
    static std::once_flag once;
    static std::map<std::string, std::string>* texts = nullptr;
    // Concurrent first callers wait here until one of them has filled the map; afterwards it is
    // only read, so lookups need no lock.
    std::call_once(once, [] {
        texts = new std::map<std::string, std::string>{
            {QRNErrorApplicationInactive, QRNLocalizedString("Account Inactive. Please contact your IT Helpdesk.")},
            {QRNErrorBadEnvironment, QRNLocalizedString("Device not recognized. Please contact your IT Helpdesk.")},
            {QRNErrorTooManyDevices,
             QRNLocalizedString("Number of allowed devices exceeded. Please contact your Product Manager.")},
            {QRNErrorBadCredentials, QRNLocalizedString("Check credentials and retry.")},
            {QRNErrorBadApplication,
             QRNLocalizedString("Application unavailable, please contact your Product Manager.")},
            {QRNErrorNoConnection, QRNLocalizedString("No connection available.")},
        };
    });
    return *texts;
}

}  // namespace

std::optional<std::string> QRNErrorMessageProvider::loginErrorMessageForKey(const std::optional<std::string>& key) {
    const auto& texts = loginTexts();
    if (!key) return std::nullopt;
    // "BAD_CREDENTIALS" ends here with its own text; "BAD_SESSION" has no row in the table, so it
    // is logged and gets the generic text.
    if (auto entry = texts.find(*key); entry != texts.end()) return entry->second;
    base::log(base::format(QRNLocalizedString("Norvella received login error: %@"), *key));
    return QRNLocalizedString("Something went wrong. Please try again later");
}

}  // namespace qrn
