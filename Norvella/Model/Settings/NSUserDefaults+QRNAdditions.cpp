#include "Norvella/Model/Settings/NSUserDefaults+QRNAdditions.h"

namespace qrn {

std::shared_ptr<base::UserDefaults> qrn_userDefaultsForUser(const std::optional<std::string>& user) {
    // Suites exist on every system version this platform offers, so the older per-user store of
    // systems before 7.0 is the same suite.
    return base::UserDefaults::suite(user.value_or(""));
}

}  // namespace qrn
