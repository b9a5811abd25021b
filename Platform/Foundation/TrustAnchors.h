#pragma once
// The trust store secure connections verify against: the system's anchors plus those of the extra
// file URLSession names, one store for each setting.

#include <openssl/types.h>

#include <memory>
#include <optional>
#include <string>

namespace base::detail {

// Which trust setting is in force: the extra file named, and how often a file was set.
struct AnchorsSetting {
    std::optional<std::string> path;
    unsigned long generation = 0;
    bool operator==(const AnchorsSetting&) const = default;
};

AnchorsSetting currentAnchorsSetting();

using TrustStore = std::shared_ptr<X509_STORE>;

// The trust store of secure connections: the system's bundle file and the extra file's
// certificates beside the system's hashed certificate folder, built once for each setting
// (reading them again for every connection cost more than the handshake). None when the extra
// file cannot be read, which fails the connection.
TrustStore trustStore();

}  // namespace base::detail
