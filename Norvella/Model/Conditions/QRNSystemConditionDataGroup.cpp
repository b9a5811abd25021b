/*
 * Builds the nested "system" dictionary from static helpers, then resamples its memory part on a
 * repeating timer. awakeFromInjection starts the timer, each tick runs updateMemoryInfo, which
 * hands fresh figures to the base class, and the destructor stops the timer. The helpers keep no
 * state of their own and report data they can't get as an empty object or no value, so a failed
 * source leaves the other conditions in place.
 */
#include "Norvella/Model/Conditions/QRNSystemConditionDataGroup.h"

#include "Norvella/Model/Conditions/QRNAppSpecificUDID.h"
#include "Norvella/Utility/QRNUtilities.h"
#include "Norvella/Utility/QRNWeakTimerFactory.h"
#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Services/Device.h"
#include "Platform/Services/Machine.h"
#include "Platform/Services/Memory.h"
#include "Platform/Services/Storage.h"

#include <unicode/locid.h>

namespace qrn {

QRNSystemConditionDataGroup::~QRNSystemConditionDataGroup() {
    // The timer is null when awakeFromInjection never ran on this group.
    if (memoryUpdaterTimer_) memoryUpdaterTimer_->invalidate();
}

di::Requirements QRNSystemConditionDataGroup::injectionRequires() {
    return di::Requirements::inherit<QRNAbstractConditionDataGroup>(
        {di::property("timerFactory", &QRNSystemConditionDataGroup::timerFactory)});
}

std::optional<std::string> QRNSystemConditionDataGroup::getSysInfoByName(const std::string& name) {
    if (name == "hw.machine") return sys::machineProvider()->hardwareModel();
    return std::nullopt;
}

std::optional<std::string> QRNSystemConditionDataGroup::platform() { return getSysInfoByName("hw.machine"); }

std::string QRNSystemConditionDataGroup::formatNumberToAvailableMemory(std::uint64_t bytes) {
    // Units are 1024-based and the text has two decimals: 1,572,864 bytes / 1024 / 1024 gives
    // "1.50 MB".
    return base::format("%1.2f MB", static_cast<double>(bytes) / 1024.0 / 1024.0);
}

base::Value QRNSystemConditionDataGroup::getRAMMemoryInformation() {
    base::Value memory = base::Value::object();
    auto statistics = sys::memoryStatisticsProvider()->statistics();
    if (!statistics) return memory;
    memory["active"] = formatNumberToAvailableMemory(statistics->activeBytes);
    memory["inactive"] = formatNumberToAvailableMemory(statistics->inactiveBytes);
    memory["wired"] = formatNumberToAvailableMemory(statistics->wiredBytes);
    memory["free"] = formatNumberToAvailableMemory(statistics->freeBytes);
    // The total is the sum of the four counters above, not a separate reading of the installed
    // memory.
    memory["total"] = formatNumberToAvailableMemory(statistics->activeBytes + statistics->inactiveBytes +
                                                    statistics->wiredBytes + statistics->freeBytes);
    return memory;
}

base::Value QRNSystemConditionDataGroup::getDiscSpaceInformation() {
    base::Value storage = base::Value::object();
    std::string home = base::homeDirectory();
    auto space = home.empty() ? std::nullopt : sys::storageProvider()->spaceForPath(home);
    // A size of zero counts as a failure, because it is the divisor of the percentage below.
    if (!space || space->totalBytes == 0) return storage;
    base::Value internal = base::Value::object();
    // The two entries differ in kind: "free" is a percentage as text, "total" a plain number. With
    // 16 GiB free of 64 GiB they are "25.00%" and 64.0.
    internal["free"] =
        base::format("%1.2f%%", static_cast<double>(space->freeBytes) / static_cast<double>(space->totalBytes) * 100.0);
    internal["total"] = static_cast<double>(space->totalBytes) / (1024.0 * 1024.0 * 1024.0);
    storage["internal"] = std::move(internal);
    return storage;
}

base::Value QRNSystemConditionDataGroup::getEnvironmentInformation() {
    base::Value environment = base::Value::object();
    environment["uuid"] = QRNUtilities::applicationImageUUID();
    environment["arch"] = QRNUtilities::architectureName();
    return environment;
}

std::optional<base::Value> QRNSystemConditionDataGroup::initialConditionDataWithSettings(
    const std::shared_ptr<QRNPrivateSetting>&) {
    auto device = sys::Device::currentDevice();

    base::Value deviceInfo = base::Value::object();
    deviceInfo["id"] = "I" + QRNAppSpecificUDID().applicationUDID();
    if (auto model = platform()) deviceInfo["model"] = *model;
    deviceInfo["name"] = device->name();

    base::Value os = base::Value::object();
    os["name"] = device->systemName();
    os["version"] = device->systemVersion();

    base::Value system = base::Value::object();
    system["device"] = std::move(deviceInfo);
    system["os"] = std::move(os);
    system["locale"] = std::string(icu::Locale::getDefault().getName());
    // Storage is stored even when it is an empty object, whereas memory below is left out when its
    // statistics fail.
    system["storage"] = getDiscSpaceInformation();
    base::Value memory = getRAMMemoryInformation();
    if (!memory.empty()) system["memory"] = std::move(memory);
    system["environment"] = getEnvironmentInformation();

    base::Value result = base::Value::object();
    result["system"] = std::move(system);
    return result;
}

void QRNSystemConditionDataGroup::awakeFromInjection() {
    QRNAbstractConditionDataGroup::awakeFromInjection();
    // An injected factory wins; without one a default is made, so the group also samples when its
    // timerFactory was never set.
    auto factoryForTimers = timerFactory ? timerFactory : std::make_shared<QRNWeakTimerFactory>();
    // shared_from_this needs a group that a shared_ptr already owns, so this can't be moved into
    // the constructor. The timer is kept in a member because the destructor has to invalidate it.
    memoryUpdaterTimer_ = factoryForTimers->scheduledRepeatableTimerWithTimeInterval(
        MemoryUpdateInterval, shared_from_this(),
        QRNWeakTimerFactory::selector(&QRNSystemConditionDataGroup::updateMemoryInfo));
}

void QRNSystemConditionDataGroup::updateMemoryInfo() {
    base::Value conditions = base::Value::object();
    // Unlike the initial data, this update isn't wrapped in "system". When the statistics fail,
    // "memory" is passed on as an empty object instead of being left out.
    conditions["memory"] = getRAMMemoryInformation();
    updateConditionsAndPostNotificationIfNeeded(conditions);
}

}  // namespace qrn
