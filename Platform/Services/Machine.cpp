/*
 * Answers the machine's host name and hardware model through a replaceable provider. The system
 * provider asks the operating system afresh at each call, and a failed call or an empty answer
 * becomes none; the fake answers what was set, under a mutex, so it can be changed from another
 * thread.
 */
#include "Platform/Services/Machine.h"

#include "Platform/Services/ProviderSlot.h"

#include <sys/utsname.h>

#include <fstream>

namespace sys {

namespace {

ProviderSlot<MachineProvider>& machineSlot() {
    static auto& slot = *new ProviderSlot<MachineProvider>([] { return std::make_shared<SystemMachineProvider>(); });
    return slot;
}

// None for a file that cannot be read and for a blank first line, which lets hardwareModel go on
// to its fallback. From "  X1 \n" the first kept character is at 2 and the last at 3, so two
// characters, "X1", are taken.
std::optional<std::string> trimmedFirstLine(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::string line;
    std::getline(in, line);
    auto first = line.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::nullopt;
    auto last = line.find_last_not_of(" \t\r\n");
    return line.substr(first, last - first + 1);
}

}  // namespace

std::optional<std::string> SystemMachineProvider::hostName() {
    struct utsname names {};
    if (::uname(&names) != 0 || names.nodename[0] == '\0') return std::nullopt;
    return std::string(names.nodename);
}

std::optional<std::string> SystemMachineProvider::hardwareModel() {
    if (auto product = trimmedFirstLine(dmiRoot_ + "/product_name")) return product;
    struct utsname names {};
    if (::uname(&names) != 0 || names.machine[0] == '\0') return std::nullopt;
    return std::string(names.machine);
}

std::optional<std::string> FakeMachineProvider::hostName() {
    std::lock_guard lock(mutex_);
    return hostName_;
}

std::optional<std::string> FakeMachineProvider::hardwareModel() {
    std::lock_guard lock(mutex_);
    return hardwareModel_;
}

void FakeMachineProvider::setHostName(std::optional<std::string> name) {
    std::lock_guard lock(mutex_);
    hostName_ = std::move(name);
}

void FakeMachineProvider::setHardwareModel(std::optional<std::string> model) {
    std::lock_guard lock(mutex_);
    hardwareModel_ = std::move(model);
}

std::shared_ptr<MachineProvider> machineProvider() { return machineSlot().get(); }
void setMachineProvider(std::shared_ptr<MachineProvider> provider) { machineSlot().set(std::move(provider)); }

}  // namespace sys
