/*
 * Reads the battery from attribute files and hands out the provider that does so. The system
 * provider goes through the supplies in name order and answers from the first one that fits;
 * whatever it cannot read keeps its unknown value. A replaceable slot holds the provider, and the
 * fake one guards its reading with a mutex so that it can be set from another thread.
 */
#include "Platform/Services/Battery.h"

#include "Platform/Services/ProviderSlot.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace sys {

namespace fs = std::filesystem;

namespace {

// The first line of a small attribute file, without its line feed; none when unreadable.
std::optional<std::string> readAttribute(const fs::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::string line;
    std::getline(in, line);
    if (in.bad()) return std::nullopt;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

ProviderSlot<BatteryProvider>& batterySlot() {
    // Allocated once and not destroyed, so the slot stays usable while other statics are torn down
    // at exit.
    static auto& slot = *new ProviderSlot<BatteryProvider>([] { return std::make_shared<SystemBatteryProvider>(); });
    return slot;
}

}  // namespace

BatteryState SystemBatteryProvider::stateFromStatusText(const std::string& status) {
    if (status == "Charging") return BatteryState::Charging;
    if (status == "Discharging") return BatteryState::Unplugged;
    // "Not charging": on external power, held below full by the charger; the device counts it full.
    if (status == "Full" || status == "Not charging") return BatteryState::Full;
    return BatteryState::Unknown;
}

BatteryReading SystemBatteryProvider::reading() {
    std::error_code error;
    std::vector<fs::path> supplies;
    for (fs::directory_iterator it(root_, error), end; !error && it != end; it.increment(error))
        supplies.push_back(it->path());
    // Directory order is unspecified; sorting makes BAT0 win over BAT1 on each reading.
    std::sort(supplies.begin(), supplies.end());
    for (const auto& supply : supplies) {
        // A missing attribute compares unequal to any text: a supply without a type is skipped,
        // one without a scope is kept.
        if (readAttribute(supply / "type") != "Battery") continue;
        if (readAttribute(supply / "scope") == "Device") continue;
        BatteryReading reading;
        if (auto status = readAttribute(supply / "status")) reading.state = stateFromStatusText(*status);
        if (auto capacity = readAttribute(supply / "capacity")) {
            char* end = nullptr;
            errno = 0;
            long percent = std::strtol(capacity->c_str(), &end, 10);
            // "87" gives 0.87. "87%", an empty text or "120" leaves the level at -1, while the
            // state read above is kept.
            if (errno == 0 && end != capacity->c_str() && *end == '\0' && percent >= 0 && percent <= 100)
                reading.level = static_cast<float>(percent) / 100.0f;
        }
        return reading;
    }
    return {};
}

BatteryReading FakeBatteryProvider::reading() {
    std::lock_guard lock(mutex_);
    return reading_;
}

void FakeBatteryProvider::setReading(BatteryState state, float level) {
    std::lock_guard lock(mutex_);
    reading_ = {state, level};
}

std::shared_ptr<BatteryProvider> batteryProvider() { return batterySlot().get(); }
void setBatteryProvider(std::shared_ptr<BatteryProvider> provider) { batterySlot().set(std::move(provider)); }

}  // namespace sys
