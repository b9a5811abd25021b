#pragma once
// Looks up the SDK's user-visible and logged texts by their English text; a key the table does not
// hold stands for itself.

#include "Norvella/Resources/Strings/QRNStringsTable.h"
#include "Platform/Components/Injection/Injectable.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qrn {

class QRNStringsManager : public base::Object {
public:
    static di::Requirements injectionRequires() {
        return {di::property("stringsTable", &QRNStringsManager::setStringsTable)};
    }

    QRNStringsManager() = default;
    explicit QRNStringsManager(QRNStringsTablePtr stringsTable);

    // The process-wide manager: the default injector's. Answers none until the wiring installs its
    // provider (that is, before the default injector exists).
    static std::shared_ptr<QRNStringsManager> sharedManager();
    using SharedManagerProvider = std::function<std::shared_ptr<QRNStringsManager>()>;
    static void setSharedManagerProvider(SharedManagerProvider provider);

    // The user's preferred language codes, most preferred first (the platform locale's list).
    using PreferredLanguagesProvider = std::function<std::vector<std::string>()>;
    static void setPreferredLanguagesProvider(PreferredLanguagesProvider provider);
    static std::vector<std::string> preferredLanguages();

    QRNStringsTablePtr stringsTable() const;
    void setStringsTable(QRNStringsTablePtr stringsTable);

    std::string localizedString(const std::string& key) const;
    std::string localizedString(const std::string& key, const std::optional<std::string>& locale) const;

private:
    mutable std::mutex mutex_;
    QRNStringsTablePtr stringsTable_;
};

// The shared manager's text for a key, or the key itself while there is no shared manager.
std::string QRNLocalizedString(const std::string& key);

}  // namespace qrn
