#include "Norvella/Services/AppKey/QRNAppKeyTables.h"

namespace qrn {

const std::map<std::uint32_t, QRNAppKeyConfiguration>& QRNAppKeyConfigurationTable() {
    static const std::map<std::uint32_t, QRNAppKeyConfiguration> table = {
        {1, QRNAppKeyConfiguration{false, std::nullopt, std::nullopt}},
        {2, QRNAppKeyConfiguration{true, false, true}},
    };
    return table;
}

const std::map<std::uint32_t, long long>& QRNAppKeyServerTypeTable() {
    static const std::map<std::uint32_t, long long> table = {{0, 0}, {1, 1}};
    return table;
}

}  // namespace qrn
