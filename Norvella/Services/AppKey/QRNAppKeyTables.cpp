#include "Norvella/Services/AppKey/QRNAppKeyTables.h"

namespace qrn {

const std::map<std::uint32_t, QRNAppKeyConfiguration>& QRNAppKeyConfigurationTable() {
    static const auto& table = *new std::map<std::uint32_t, QRNAppKeyConfiguration>{
        // never destroyed: threads read it while the process quits
        {1, QRNAppKeyConfiguration{false, std::nullopt, std::nullopt}},
        {2, QRNAppKeyConfiguration{true, false, true}},
    };
    return table;
}

const std::map<std::uint32_t, long long>& QRNAppKeyServerTypeTable() {
    static const auto& table = *new std::map<std::uint32_t, long long>{
        {0, 0}, {1, 1}};  // never destroyed: threads read it while the process quits
    return table;
}

}  // namespace qrn
