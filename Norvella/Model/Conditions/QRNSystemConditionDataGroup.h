#pragma once
// System conditions ("system"): the device (its identifier, model and name), the system's name
// and version, the locale, the home's storage, the memory statistics and the executable's build
// identity. While live, the memory statistics are sampled every 5.0 s.

#include "Norvella/Model/Conditions/QRNAbstractConditionDataGroup.h"

#include <cstdint>
#include <optional>
#include <string>

namespace base {
class Timer;
}

namespace qrn {

class QRNWeakTimerFactory;

class QRNSystemConditionDataGroup : public QRNAbstractConditionDataGroup {
public:
    static constexpr double MemoryUpdateInterval = 5.0;

    ~QRNSystemConditionDataGroup() override;

    static di::Requirements injectionRequires();
    static std::optional<base::Value> initialConditionDataWithSettings(
        const std::shared_ptr<QRNPrivateSetting>& settings);

    // The machine's model, as the system names it for "hw.machine".
    static std::optional<std::string> platform();
    // The system value of that name: "hw.machine" (the hardware model); none for other names.
    static std::optional<std::string> getSysInfoByName(const std::string& name);
    // {"active", "inactive", "wired", "free", "total"} as "%1.2f MB"; empty when the statistics fail.
    static base::Value getRAMMemoryInformation();
    // {"internal": {"free": "%1.2f%%" of the size, "total": size in GiB}}; empty when the home's
    // file system cannot be asked.
    static base::Value getDiscSpaceInformation();
    // {"uuid": the executable's build identifier, "arch": its architecture name}.
    static base::Value getEnvironmentInformation();
    static std::string formatNumberToAvailableMemory(std::uint64_t bytes);

    std::string groupName() const override { return "system"; }
    void awakeFromInjection() override;
    void updateMemoryInfo();

    std::shared_ptr<QRNWeakTimerFactory> timerFactory;
    const std::shared_ptr<base::Timer>& memoryUpdaterTimer() const { return memoryUpdaterTimer_; }

private:
    std::shared_ptr<base::Timer> memoryUpdaterTimer_;
};

}  // namespace qrn
