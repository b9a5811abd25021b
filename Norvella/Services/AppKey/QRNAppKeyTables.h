#pragma once
// What the numbers of a version-1 key mean: the configuration table and the server-type table.

#include <cstdint>
#include <map>
#include <optional>

namespace qrn {

struct QRNAppKeyConfiguration {
    bool QRNBetaEnabled = false;
    std::optional<bool> QRNWithRovik;     // absent: left as it is
    std::optional<bool> QRNWithFeedback;  // absent: left as it is
};

// Keyed by configuration number; built once per process.
const std::map<std::uint32_t, QRNAppKeyConfiguration>& QRNAppKeyConfigurationTable();
// Key server type to the settings' server type; built once per process.
const std::map<std::uint32_t, long long>& QRNAppKeyServerTypeTable();

}  // namespace qrn
