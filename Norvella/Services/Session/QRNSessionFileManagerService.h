#pragma once
// The file store a session binds to its folder. A new session key saved here (a login made again
// after the server refused the old key) is the one the next push reads; the plain store keeps the
// first key it read for good.

#include "Norvella/Services/Storage/QRNFileManagerService.h"

#include <mutex>
#include <optional>
#include <string>

namespace qrn {

class QRNSessionFileManagerService : public QRNFileManagerService {
public:
    void saveSessionKey(const std::string& sessionKey) override;
    std::optional<std::string> restoredSessionKey() override;

private:
    // The upload queue reads the key while the main thread may be saving a new one.
    std::mutex keyMutex_;
    std::optional<std::string> key_;
};

}  // namespace qrn
