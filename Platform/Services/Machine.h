#pragma once
// The machine itself: the name it goes by on the network and its hardware model. The machine's
// own provider takes the name from uname and the model from the firmware's DMI product name,
// falling back to uname's machine type ("x86_64") where the firmware tells nothing.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace sys {

class MachineProvider {
public:
    virtual ~MachineProvider() = default;
    virtual std::optional<std::string> hostName() = 0;
    virtual std::optional<std::string> hardwareModel() = 0;
};

class SystemMachineProvider : public MachineProvider {
public:
    explicit SystemMachineProvider(std::string dmiRoot = "/sys/class/dmi/id") : dmiRoot_(std::move(dmiRoot)) {}
    std::optional<std::string> hostName() override;
    std::optional<std::string> hardwareModel() override;

private:
    std::string dmiRoot_;
};

class FakeMachineProvider : public MachineProvider {
public:
    std::optional<std::string> hostName() override;
    std::optional<std::string> hardwareModel() override;
    void setHostName(std::optional<std::string> name);
    void setHardwareModel(std::optional<std::string> model);

private:
    std::mutex mutex_;
    std::optional<std::string> hostName_;
    std::optional<std::string> hardwareModel_;
};

std::shared_ptr<MachineProvider> machineProvider();
void setMachineProvider(std::shared_ptr<MachineProvider> provider);

}  // namespace sys
