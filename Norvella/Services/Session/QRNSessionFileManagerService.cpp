/*
 * Caches the session key behind a mutex; saving goes through the base class first, then replaces
 * the cached key.
 */
#include "Norvella/Services/Session/QRNSessionFileManagerService.h"

namespace qrn {

void QRNSessionFileManagerService::saveSessionKey(const std::string& sessionKey) {
    QRNFileManagerService::saveSessionKey(sessionKey);
    std::lock_guard lock(keyMutex_);
    key_ = sessionKey;
}

std::optional<std::string> QRNSessionFileManagerService::restoredSessionKey() {
    std::lock_guard lock(keyMutex_);
    if (!key_) {
        auto stored = unarchiveValueFromFile(SessionKeyFileName);
        // A missing or non-string value is not cached, so the next call reads again.
        if (stored && stored->is_string()) key_ = stored->get<std::string>();
    }
    return key_;
}

}  // namespace qrn
