// The current device: battery monitoring with change notifications, orientation notifications
// while asked for, the text-size notification, and what the device profile answers.

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/Device.h"
#include "Platform/Services/Machine.h"
#include "Platform/Services/ProviderSlot.h"
#include "Platform/Services/VendorIdentifier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sys::BatteryState;
using sys::Device;

// Collects notification names in the order they are posted. It derives from base::Object so that
// it can be registered as an observer.
class Recorder : public base::Object {
public:
    std::vector<std::string> names;
};

// The device, the notification center and the provider slots are shared by the process, so
// whatever a test switches on is switched off again in TearDown.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake goes in before a test turns monitoring on, so the first reading already comes
        // from it.
        sys::setBatteryProvider(battery);
        recorder = std::make_shared<Recorder>();
        for (const char* name :
             {sys::DeviceBatteryStateDidChangeNotification, sys::DeviceBatteryLevelDidChangeNotification,
              sys::DeviceOrientationDidChangeNotification, sys::ContentSizeCategoryDidChangeNotification}) {
            // Each registration is limited to one name, so a post is recorded once. The callback
            // keeps a plain pointer, which stays valid because the fixture holds the recorder
            // until TearDown has removed it.
            base::NotificationCenter::defaultCenter().addObserver(
                recorder, [r = recorder.get()](const base::Notification& n) { r->names.push_back(n.name()); }, name);
        }
    }
    void TearDown() override {
        device->setBatteryMonitoringEnabled(false);
        // Begins are counted, so a test that stopped half-way may have left several open; the loop
        // ends them until none is left.
        while (device->isGeneratingDeviceOrientationNotifications())
            device->endGeneratingDeviceOrientationNotifications();
        base::NotificationCenter::defaultCenter().removeObserver(recorder.get());
        sys::setBatteryProvider(nullptr);
        sys::resetCurrentDeviceProfile();
    }

    std::shared_ptr<sys::FakeBatteryProvider> battery = std::make_shared<sys::FakeBatteryProvider>();
    // The shared device and not a new one: its monitoring and orientation carry over from test to
    // test.
    std::shared_ptr<Device> device = Device::currentDevice();
    std::shared_ptr<Recorder> recorder;
};

TEST_F(DeviceTest, BatteryIsUnknownUntilMonitoringIsOn) {
    // The provider has a reading from the start, so the unknown state and the level of -1 come
    // from monitoring being off, not from missing data. Switching it off again hides the last
    // reading too.
    battery->setReading(BatteryState::Charging, 0.5f);
    EXPECT_EQ(device->batteryState(), BatteryState::Unknown);
    EXPECT_FLOAT_EQ(device->batteryLevel(), -1.0f);

    device->setBatteryMonitoringEnabled(true);
    EXPECT_EQ(device->batteryState(), BatteryState::Charging);
    EXPECT_FLOAT_EQ(device->batteryLevel(), 0.5f);

    device->setBatteryMonitoringEnabled(false);
    EXPECT_EQ(device->batteryState(), BatteryState::Unknown);
    EXPECT_FLOAT_EQ(device->batteryLevel(), -1.0f);
}

TEST_F(DeviceTest, EachChangedBatteryValuePostsItsNotification) {
    battery->setReading(BatteryState::Unplugged, 0.8f);
    device->setBatteryMonitoringEnabled(true);
    // Switching on takes a first reading, which may itself count as a change; clearing here leaves
    // the later posts alone in the list.
    recorder->names.clear();

    // State and level are compared separately with the last reading. Here only the level moves,
    // from 0.8 to 0.7, so only the level notification may come.
    battery->setReading(BatteryState::Unplugged, 0.7f);
    device->updateBatteryState();
    EXPECT_EQ(recorder->names, (std::vector<std::string>{sys::DeviceBatteryLevelDidChangeNotification}));

    recorder->names.clear();
    // Now the level stays at 0.7 and only the state changes. Of the two updates that follow, the
    // second finds the values already taken over.
    battery->setReading(BatteryState::Charging, 0.7f);
    device->updateBatteryState();
    device->updateBatteryState();  // nothing new
    EXPECT_EQ(recorder->names, (std::vector<std::string>{sys::DeviceBatteryStateDidChangeNotification}));
}

TEST_F(DeviceTest, MonitoringRereadsTheBatteryOnItsOwn) {
    // The clock is in place before monitoring starts, so the repeated reading follows virtual time
    // and the test needs no real waiting.
    base::VirtualClock clock;
    battery->setReading(BatteryState::Unplugged, 0.8f);
    device->setBatteryMonitoringEnabled(true);
    // The device does not see this yet: it answers from the 0.8 it read when monitoring was
    // switched on.
    battery->setReading(BatteryState::Unplugged, 0.6f);

    // One second short of the interval the old level must still stand; the next second completes
    // the interval and brings 0.6.
    clock.advance(Device::BatteryPollInterval - 1);
    EXPECT_FLOAT_EQ(device->batteryLevel(), 0.8f);
    clock.advance(1);
    EXPECT_FLOAT_EQ(device->batteryLevel(), 0.6f);

    device->setBatteryMonitoringEnabled(false);
    battery->setReading(BatteryState::Full, 1.0f);
    // Two whole intervals would be enough for a reading if the polling were still running.
    clock.advance(2 * Device::BatteryPollInterval);
    EXPECT_EQ(device->batteryState(), BatteryState::Unknown);
}

TEST_F(DeviceTest, OrientationNotificationsFlowWhileAskedFor) {
    // The orientation is stored even when no one has asked for notifications; only the post is
    // held back.
    device->setOrientation(sys::DeviceOrientation::LandscapeLeft);
    EXPECT_TRUE(recorder->names.empty());
    EXPECT_EQ(device->orientation(), sys::DeviceOrientation::LandscapeLeft);

    // Two begins and one end leave one request open, so notifications must still flow. A simple
    // on/off flag would have been cleared by that end.
    device->beginGeneratingDeviceOrientationNotifications();
    device->beginGeneratingDeviceOrientationNotifications();
    device->endGeneratingDeviceOrientationNotifications();
    device->setOrientation(sys::DeviceOrientation::Portrait);
    device->setOrientation(sys::DeviceOrientation::Portrait);  // not a change
    EXPECT_EQ(recorder->names, (std::vector<std::string>{sys::DeviceOrientationDidChangeNotification}));

    // The first of these ends takes the count from 1 to 0. The second must leave it there, since a
    // count of -1 would swallow the next begin.
    device->endGeneratingDeviceOrientationNotifications();
    device->endGeneratingDeviceOrientationNotifications();  // more ends than begins are ignored
    EXPECT_FALSE(device->isGeneratingDeviceOrientationNotifications());
    device->setOrientation(sys::DeviceOrientation::FaceUp);
    EXPECT_EQ(recorder->names.size(), 1u);
}

TEST_F(DeviceTest, ProfileAndTextSize) {
    sys::DeviceProfile profile;
    EXPECT_EQ(profile.systemVersion, "7.1");
    // The profile's screen size times its scale gives pixels: 640 by 1136 by default.
    EXPECT_EQ(profile.screenWidth * profile.screenScale, 640);
    EXPECT_EQ(profile.screenHeight * profile.screenScale, 1136);
    EXPECT_EQ(device->systemVersion(), "7.1");
    EXPECT_EQ(device->userInterfaceIdiom(), sys::UserInterfaceIdiom::Phone);

    profile.model = "Tablet";
    profile.idiom = sys::UserInterfaceIdiom::Pad;
    profile.systemVersion = "8.0.2";
    // The device object was fetched before this call, yet it answers with the new values, so it
    // asks the current profile and keeps no copy of its own.
    sys::setCurrentDeviceProfile(profile);
    EXPECT_EQ(device->model(), "Tablet");
    EXPECT_EQ(device->systemVersion(), "8.0.2");
    EXPECT_EQ(device->userInterfaceIdiom(), sys::UserInterfaceIdiom::Pad);

    // Three settings give two notifications: the first changes the category, the second repeats
    // it, and clearing it is a change again.
    sys::setPreferredContentSizeCategory("UICTContentSizeCategoryXL");
    sys::setPreferredContentSizeCategory("UICTContentSizeCategoryXL");
    EXPECT_EQ(sys::currentDeviceProfile().preferredContentSizeCategory, "UICTContentSizeCategoryXL");
    sys::setPreferredContentSizeCategory(std::nullopt);
    EXPECT_EQ(recorder->names, (std::vector<std::string>{sys::ContentSizeCategoryDidChangeNotification,
                                                         sys::ContentSizeCategoryDidChangeNotification}));
}

TEST_F(DeviceTest, NameAndVendorIdentifierComeFromTheirProviders) {
    auto machine = std::make_shared<sys::FakeMachineProvider>();
    auto vendor = std::make_shared<sys::FakeVendorIdentifierProvider>();
    // The scopes tie the fakes to this test's block, so the fixture's TearDown has nothing to undo
    // for these two slots.
    sys::ScopedProvider<sys::MachineProvider> machineScope(&sys::setMachineProvider, machine);
    sys::ScopedProvider<sys::VendorIdentifierProvider> vendorScope(&sys::setVendorIdentifierProvider, vendor);

    // With nothing set the two answers differ in kind: the name is an empty string, the identifier
    // is absent.
    EXPECT_EQ(device->name(), "");
    EXPECT_EQ(device->identifierForVendor(), std::nullopt);
    // These values are set after the first questions and still show up, so neither answer may be
    // cached by the device.
    machine->setHostName("build-host");
    vendor->setIdentifier("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(device->name(), "build-host");
    EXPECT_EQ(device->identifierForVendor(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
}

}  // namespace
