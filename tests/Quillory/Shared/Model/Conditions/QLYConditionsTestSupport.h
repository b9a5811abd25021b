/*
 * Installs fake platform providers for one test, collects what the condition code posts to the
 * default notification centre, and undoes the setup afterwards. The fixture's constructor hands
 * each fake to the platform layer, so a test changes a fake and then lets the group under test
 * read it. LogRoad and Announcements are scoped listeners: they see only notifications posted
 * between their construction and destruction, and so have to exist before the action a test wants
 * to observe. The providers and the reachability maker are process-wide state, which is why the
 * destructor puts them back before the next test runs.
 */
#pragma once
// The fixture of the older edition's condition tests: a fresh home (so no stored filter), the
// virtual clock, a fake for every platform provider the groups read, a fake reachability monitor
// for the probe host, and the records that reach the log road (QLYLogDataObjectNotification).

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/Battery.h"
#include "Platform/Services/Device.h"
#include "Platform/Services/DeviceProfile.h"
#include "Platform/Services/Location.h"
#include "Platform/Services/NetworkInterfaces.h"
#include "Platform/Services/Reachability.h"
#include "Platform/Services/Telephony.h"
#include "Platform/Services/WiFi.h"
#include "Quillory/Shared/Model/Conditions/QLYApplicationStateConditionGroup.h"
#include "Quillory/Shared/Model/Conditions/QLYNetworkInterfaceConditionGroup.h"
#include "Quillory/Shared/Model/QLYLogObject.h"
#include "Quillory/Shared/Services/QLYNotifications.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qlyconditionstest {

// What travels the log road while it lives.
class LogRoad {
public:
    // The callback captures this, so the registration must not outlive the object; the destructor
    // removes it under the same listener_ pointer.
    LogRoad() {
        base::NotificationCenter::defaultCenter().addObserver(
            listener_,
            [this](const base::Notification& n) {
                // Posted objects of another type fail the cast and are dropped, so records holds
                // no null pointers.
                if (auto record = std::dynamic_pointer_cast<qly::QLYDataObject>(n.object())) records.push_back(record);
            },
            qly::QLYLogDataObjectNotification);
    }
    ~LogRoad() { base::NotificationCenter::defaultCenter().removeObserver(listener_.get()); }

    // The "data" of each condition record, in order.
    std::vector<base::Value> conditionData() const {
        std::vector<base::Value> data;
        // Other kinds of record are skipped, so an index into the result counts condition records
        // and is not an index into records.
        for (const auto& record : records)
            if (auto condition = std::dynamic_pointer_cast<qly::QLYConditionObject>(record))
                data.push_back(condition->dictionaryRepresentation()["data"]);
        return data;
    }
    std::vector<std::shared_ptr<qly::QLYLogObject>> logLines() const {
        std::vector<std::shared_ptr<qly::QLYLogObject>> lines;
        for (const auto& record : records)
            if (auto line = std::dynamic_pointer_cast<qly::QLYLogObject>(record)) lines.push_back(line);
        return lines;
    }
    void clear() { records.clear(); }

    std::vector<std::shared_ptr<qly::QLYDataObject>> records;

private:
    // Serves purely as the identity under which the observer is registered and removed; nothing is
    // ever called on it.
    std::shared_ptr<base::Object> listener_ = std::make_shared<base::Object>();
};

// Every change a group announces (QLYConditionDidChangeNotification), as the group's
// representation at that moment.
class Announcements {
public:
    Announcements() {
        base::NotificationCenter::defaultCenter().addObserver(
            listener_,
            [this](const base::Notification& n) {
                // The representation is taken inside the callback because the group goes on
                // changing; reading it after the test's steps would show just the last state. A
                // group without a representation still adds a default Value, so the size of items
                // stays equal to the number of group announcements.
                auto group = std::dynamic_pointer_cast<qly::QLYAbstractConditionDataGroup>(n.object());
                if (group) items.push_back(group->dictionaryRepresentation().value_or(base::Value()));
            },
            qly::QLYConditionDidChangeNotification);
    }
    ~Announcements() { base::NotificationCenter::defaultCenter().removeObserver(listener_.get()); }

    std::vector<base::Value> items;

private:
    std::shared_ptr<base::Object> listener_ = std::make_shared<base::Object>();
};

// An interface entry of the fake provider.
inline sys::InterfaceAddress address(const std::string& name, sys::InterfaceAddressFamily family, std::string text,
                                     std::string mask) {
    // An interface is described by several entries that share a name. This one carries an address
    // and leaves the hardware address at its default, while link() below does the reverse, so a
    // test that wants both for "wlan0" lists both.
    sys::InterfaceAddress entry;
    entry.name = name;
    entry.family = family;
    entry.address = std::move(text);
    entry.netmask = std::move(mask);
    return entry;
}
inline sys::InterfaceAddress link(const std::string& name, std::vector<std::uint8_t> hardware) {
    sys::InterfaceAddress entry;
    entry.name = name;
    entry.hardwareAddress = std::move(hardware);
    return entry;
}

class ConditionsTest : public ::testing::Test {
protected:
    // The members below are already built when this body runs, so the fakes exist before they are
    // handed over. Tests start from a battery charging at 50 % with telephony and location
    // switched off; a test that needs either service has to switch it on itself.
    ConditionsTest() {
        sys::setBatteryProvider(battery);
        sys::setNetworkInterfaceProvider(interfaces);
        sys::setWiFiProvider(wifi);
        sys::setTelephonyProvider(telephony);
        sys::setLocationProvider(location);
        sys::resetCurrentDeviceProfile();
        // The host name is ignored and the same fake comes back on each call, so setting a status
        // on reachability drives whatever monitor a group asked for. The lambda holds its own
        // reference to the fake until the maker is cleared.
        qly::QLYNetworkInterfaceConditionGroup::setReachabilityMaker(
            [monitor = reachability](const std::string&) -> std::shared_ptr<sys::Reachability> { return monitor; });
        battery->setReading(sys::BatteryState::Charging, 0.5f);
        telephony->setAvailable(false);
        location->setAvailable(false);
    }
    // Runs after the test body's locals and the derived fixture's members are gone, so groups held
    // there no longer use the fakes. The helper and the device are shared objects that outlive the
    // test, hence the explicit reset of the group and of battery monitoring before the providers
    // are withdrawn.
    ~ConditionsTest() override {
        qly::QLYSwizzleHelper::swizzleHelper()->setApplicationStateConditionGroup(nullptr);
        qly::QLYNetworkInterfaceConditionGroup::setReachabilityMaker(nullptr);
        sys::Device::currentDevice()->setBatteryMonitoringEnabled(false);
        sys::setBatteryProvider(nullptr);
        sys::setNetworkInterfaceProvider(nullptr);
        sys::setWiFiProvider(nullptr);
        sys::setTelephonyProvider(nullptr);
        sys::setLocationProvider(nullptr);
        sys::resetCurrentDeviceProfile();
    }

    // The battery changes and the device reads it at once (as its poll would).
    void batteryBecomes(sys::BatteryState state, float level) {
        // The reading has to be in place before the device is told to update, or the device would
        // pick up the previous state and level.
        battery->setReading(state, level);
        sys::Device::currentDevice()->updateBatteryState();
    }
    // Runs what waits for the run loop's next idle moment.
    void drainMainLoop() { clock.advance(0); }

    // Members are built in this order and destroyed in reverse, so the temporary home and the
    // virtual clock are there before the log listener and the fakes, and go away last.
    testsupport::TempHome home;
    base::VirtualClock clock;
    LogRoad road;
    std::shared_ptr<sys::FakeBatteryProvider> battery = std::make_shared<sys::FakeBatteryProvider>();
    std::shared_ptr<sys::FakeNetworkInterfaceProvider> interfaces =
        std::make_shared<sys::FakeNetworkInterfaceProvider>();
    std::shared_ptr<sys::FakeWiFiProvider> wifi = std::make_shared<sys::FakeWiFiProvider>();
    std::shared_ptr<sys::FakeTelephonyProvider> telephony = std::make_shared<sys::FakeTelephonyProvider>();
    std::shared_ptr<sys::FakeLocationProvider> location = std::make_shared<sys::FakeLocationProvider>();
    std::shared_ptr<sys::FakeReachability> reachability = std::make_shared<sys::FakeReachability>();
};

}  // namespace qlyconditionstest
