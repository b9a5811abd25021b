// Each device condition group with the platform doubles: its initial conditions and its change
// reports, key names and value formats included.

#include "ConditionsTestSupport.h"

#include "Norvella/Model/Conditions/QRNAppSpecificUDID.h"
#include "Norvella/Model/Conditions/QRNBatteryConditionDataGroup.h"
#include "Norvella/Model/Conditions/QRNBuildConditionDataGroup.h"
#include "Norvella/Model/Conditions/QRNBuildVersionInfo.h"
#include "Norvella/Model/Conditions/QRNCustomConditionDataGroup.h"
#include "Norvella/Model/Conditions/QRNLocationConditionDataGroup.h"
#include "Norvella/Model/Conditions/QRNScreenConditionDataGroup.h"
#include "Norvella/Model/Conditions/QRNSwizzleHelper.h"
#include "Norvella/Model/Conditions/QRNSystemConditionDataGroup.h"
#include "Norvella/Model/Conditions/QRNTelephonyConditionDataGroup.h"
#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Platform/Foundation/Application.h"
#include "Platform/Foundation/Timer.h"

#include <unicode/locid.h>

namespace {

using conditionstest::json;
using namespace qrn;

class DeviceGroupsTest : public conditionstest::ConditionsTest {
protected:
    // The filters as given, every group they do not name switched off (and so dropped).
    void keepOnly(const char* filters) {
        // Starts from false for each known filter and lays the given ones over it: {"screen":
        // true} leaves screen on and the rest off. Without the explicit false values, other groups
        // could add records to the exact lists the tests compare. The first call also creates the
        // handler, so settings that matter at its creation must be set before.
        base::Value all = base::Value::object();
        for (const auto& name : QRNConditionHandler::filterNames()) all[name] = false;
        all.update(json(filters));
        handler()->setConditionLogingRestrictions(all);
    }
};

// Screen ---------------------------------------------------------------------------------------

TEST(QRNScreenConditionDataGroup, OrientationTexts) {
    // The index is the orientation's number. 7 lies one past the last known value and -1, checked
    // below, before the first; both must fall back to "Unknown" and not read outside a table.
    const char* texts[] = {"Unknown",        "Portrait",        "Portrait upside down",
                           "Landscape left", "Landscape right", "Face up",
                           "Face Down",      "Unknown"};
    for (int orientation = 0; orientation <= 7; ++orientation)
        EXPECT_EQ(QRNScreenConditionDataGroup::serverStringFromDeviceOrientation(orientation), texts[orientation]);
    EXPECT_EQ(QRNScreenConditionDataGroup::serverStringFromDeviceOrientation(-1), "Unknown");
}

TEST_F(DeviceGroupsTest, ScreenInitialConditions) {
    // The default profile has no text size, and the key is then left out altogether, not sent as
    // null or empty.
    auto initial = QRNScreenConditionDataGroup::initialConditionDataWithSettings(settings);
    EXPECT_EQ(initial, json(R"({"screen": {"width": 640.0, "height": 1136.0, "orientation": "Portrait"}})"));

    sys::DeviceProfile pad;
    pad.screenWidth = 768;
    pad.screenHeight = 1024;
    pad.screenScale = 1;
    pad.orientation = sys::DeviceOrientation::LandscapeLeft;
    pad.preferredContentSizeCategory = "UICTContentSizeCategoryL";
    // Replaces the whole profile, so the second gathering shows that values are read afresh each
    // time. With a scale of 1 the width of 768 is reported as 768.0.
    sys::setCurrentDeviceProfile(pad);
    EXPECT_EQ(QRNScreenConditionDataGroup::initialConditionDataWithSettings(settings),
              json(R"({"screen": {"width": 768.0, "height": 1024.0, "orientation": "Landscape left",
                                  "preferredContentSizeCategory": "UICTContentSizeCategoryL"}})"));
}

TEST_F(DeviceGroupsTest, ScreenReportsOrientationAndTextSizeApart) {
    keepOnly(R"({"screen": true})");
    auto device = sys::Device::currentDevice();
    // Orientation notifications are the battery group's to turn on.
    device->setOrientation(sys::DeviceOrientation::LandscapeLeft);
    // The group exists and the orientation did change, yet nothing is recorded, since the device
    // has not been told to generate notifications.
    EXPECT_TRUE(session->conditionData().empty());
    device->beginGeneratingDeviceOrientationNotifications();
    device->setOrientation(sys::DeviceOrientation::LandscapeRight);
    // Text size changes need no such switch and come as records of their own, without the
    // orientation. Clearing the size is reported too, as an empty object, which is why four
    // records are expected and not three.
    sys::setPreferredContentSizeCategory("UICTContentSizeCategoryXL");
    sys::setPreferredContentSizeCategory(std::nullopt);
    device->setOrientation(sys::DeviceOrientation::PortraitUpsideDown);
    // Balances the begin call above; the device is shared, so an open request would carry over
    // into later tests.
    device->endGeneratingDeviceOrientationNotifications();
    EXPECT_EQ(session->conditionData(),
              (std::vector<base::Value>{json(R"({"orientation": "Landscape right"})"),
                                        json(R"({"preferredContentSizeCategory": "UICTContentSizeCategoryXL"})"),
                                        json(R"({})"), json(R"({"orientation": "Portrait upside down"})")}));
}

// Battery --------------------------------------------------------------------------------------

TEST(QRNBatteryConditionDataGroup, StateAndLevelTexts) {
    // State 4 is past the last known one and reads "unknown", like state 0.
    const char* states[] = {"unknown", "battery", "charging", "charged", "unknown"};
    for (int state = 0; state <= 4; ++state)
        EXPECT_EQ(QRNBatteryConditionDataGroup::serverStringFromBatteryState(state), states[state]);
    // A level is a fraction turned into whole percent. 0.57f is stored slightly below 0.57, so
    // cutting off its exact product, 56.9999..., would give 56 where 57 is wanted; 0.994 is 99.4
    // percent and must not become 100. The -1 of an unknown level is not clamped but passes
    // through as "-100".
    struct Case {
        float level;
        const char* text;
    } levels[] = {{-1.0f, "-100"}, {0.0f, "0"}, {0.5f, "50"}, {0.57f, "57"}, {0.994f, "99"}, {1.0f, "100"}};
    for (const auto& c : levels) EXPECT_EQ(QRNBatteryConditionDataGroup::levelText(c.level), c.text) << c.level;
}

TEST_F(DeviceGroupsTest, BatteryInitialConditionsTurnMonitoringOn) {
    // Switched off first, so that the check after the gathering proves that the gathering itself
    // turned monitoring on.
    sys::Device::currentDevice()->setBatteryMonitoringEnabled(false);
    EXPECT_EQ(QRNBatteryConditionDataGroup::initialConditionDataWithSettings(settings),
              json(R"({"power": {"state": "charging", "battery": {"level": "50"}}})"));
    EXPECT_TRUE(sys::Device::currentDevice()->isBatteryMonitoringEnabled());

    battery->setReading(sys::BatteryState::Unknown, -1.0f);
    // Makes the device take over the fake's new reading before the conditions are gathered again.
    sys::Device::currentDevice()->updateBatteryState();
    EXPECT_EQ(QRNBatteryConditionDataGroup::initialConditionDataWithSettings(settings),
              json(R"({"power": {"state": "unknown", "battery": {"level": "-100"}}})"));
}

TEST_F(DeviceGroupsTest, BatteryReportsEachNewStateOrLevelOnce) {
    keepOnly(R"({"power": true})");
    auto group = handler()->powerInfo();
    ASSERT_TRUE(group);
    // A new group has observed nothing yet, so there is no state to compare with.
    EXPECT_FALSE(group->currentBatteryState());
    EXPECT_TRUE(group->isBatteryInfoChanged("charging", 50));  // the first observation always reports

    auto device = sys::Device::currentDevice();
    // Four updates follow but only three records. The state changes at a level of 50, then the
    // level alone falls to 40; the repeated update brings nothing new and is dropped, and the last
    // one changes both values in a single record.
    battery->setReading(sys::BatteryState::Unplugged, 0.5f);
    device->updateBatteryState();
    battery->setReading(sys::BatteryState::Unplugged, 0.4f);
    device->updateBatteryState();
    device->updateBatteryState();
    battery->setReading(sys::BatteryState::Full, 1.0f);  // both change: one report
    device->updateBatteryState();
    EXPECT_EQ(session->conditionData(),
              (std::vector<base::Value>{json(R"({"state": "battery", "battery": {"level": "50"}})"),
                                        json(R"({"state": "battery", "battery": {"level": "40"}})"),
                                        json(R"({"state": "charged", "battery": {"level": "100"}})")}));
    EXPECT_EQ(group->currentBatteryState(), "charged");
    // The level is kept in percent, not as the fraction the provider delivers.
    EXPECT_DOUBLE_EQ(group->currentBatteryLevel(), 100);
    // Here the last observation is wrapped in the group's name, "power", whereas the change
    // records above carry only the inner part.
    EXPECT_EQ(group->dictionaryRepresentation(),
              json(R"({"power": {"state": "charged", "battery": {"level": "100"}}})"));
}

// Custom ---------------------------------------------------------------------------------------

TEST_F(DeviceGroupsTest, CustomReportsTheApplicationState) {
    keepOnly(R"({"custom": true})");
    auto& app = base::Application::shared();
    app.becomeActive();
    app.resignActive();
    app.enterBackground();
    app.enterForeground();
    app.terminate();
    std::vector<base::Value> expected;
    // The texts are compared letter for letter and in the order of the five calls above.
    for (const char* text :
         {"application-became-active", "application-will-resing-active", "application-did-enter-background",
          "application-will-enter-foreground", "application-will-terminate"}) {
        base::Value state = base::Value::object();
        state["application-state"] = text;
        expected.push_back(state);
    }
    EXPECT_EQ(session->conditionData(), expected);
    // This group has nothing to say at the start and returns no value at all, unlike telephony or
    // location, which return an empty object.
    EXPECT_EQ(QRNCustomConditionDataGroup::initialConditionDataWithSettings(settings), std::nullopt);
}

TEST_F(DeviceGroupsTest, CustomReportsScreensButNotNavigationControllersNorTheSDKsOwn) {
    auto inbox = std::make_shared<conditionstest::InboxViewController>();
    auto navigation = std::make_shared<conditionstest::MainNavigationController>();
    // A local class, recognised by the test's own predicate below through its type and not by its
    // name.
    class QRNOwnTestScreen : public conditionstest::ScreenController {};
    auto own = std::make_shared<QRNOwnTestScreen>();
    // The predicate is static and outlives the group, so it is taken out again once the screens
    // have run; otherwise it would stay in force for later tests.
    QRNCustomConditionDataGroup::setOwnScreenTest(
        [](const base::Object& controller) { return dynamic_cast<const QRNOwnTestScreen*>(&controller) != nullptr; });

    keepOnly(R"({"custom": true})");
    // All three screens go through the same hooks. The navigation controller is skipped because of
    // its flag, the second screen because the predicate claims it, so just the inbox leaves its
    // four records.
    navigation->appearAndDisappear();
    own->appearAndDisappear();
    inbox->appearAndDisappear();
    QRNCustomConditionDataGroup::setOwnScreenTest(nullptr);
    EXPECT_EQ(session->conditionData(),
              (std::vector<base::Value>{json(R"({"view-controller-will-appear": "InboxViewController"})"),
                                        json(R"({"view-controller-did-appear": "InboxViewController"})"),
                                        json(R"({"view-controller-will-disappear": "InboxViewController"})"),
                                        json(R"({"view-controller-did-disappear": "InboxViewController"})")}));
}

TEST_F(DeviceGroupsTest, CustomHooksAreInstalledOnceAndReachOnlyALiveGroup) {
    auto inbox = std::make_shared<conditionstest::InboxViewController>();
    keepOnly(R"({"custom": true})");
    for (auto which : {sys::ViewControllerAppearance::WillAppear, sys::ViewControllerAppearance::DidAppear,
                       sys::ViewControllerAppearance::WillDisappear, sys::ViewControllerAppearance::DidDisappear})
        EXPECT_TRUE(sys::ViewControllerHooks::isHookInstalled(which));
    // The hooks reach the group through this helper, which therefore has to point at the handler's
    // current group.
    EXPECT_EQ(QRNSwizzleHelper::swizzleHelper()->customConditionGroup(), handler()->customInfo());

    // Dropping the group clears the helper's pointer. An appearance then finds no group and must
    // pass without a record or a crash.
    keepOnly(R"({"custom": false})");
    EXPECT_EQ(QRNSwizzleHelper::swizzleHelper()->customConditionGroup(), nullptr);
    inbox->appearance(sys::ViewControllerAppearance::WillAppear);
    EXPECT_TRUE(session->conditionData().empty());

    // A new group takes the old one's place behind the hooks. Exactly one record is expected:
    // hooks installed a second time on top of the first would report the same appearance twice.
    keepOnly(R"({"custom": true})");
    inbox->appearance(sys::ViewControllerAppearance::WillAppear);
    EXPECT_EQ(session->conditionData(),
              (std::vector<base::Value>{json(R"({"view-controller-will-appear": "InboxViewController"})")}));
}

// System ---------------------------------------------------------------------------------------

TEST_F(DeviceGroupsTest, SystemInitialConditions) {
    auto initial = QRNSystemConditionDataGroup::initialConditionDataWithSettings(settings);
    ASSERT_TRUE(initial);
    const base::Value& system = (*initial)["system"];
    // Read only after the gathering, which is what puts the identifier into the keychain; before
    // it there might be no item to dereference.
    std::string identifier = *keychain->item(QRNAppSpecificUDID::KeychainServiceIdentifier);
    // The reported id is the stored identifier with an "I" in front.
    EXPECT_EQ(system["device"],
              json(("{\"id\": \"I" + identifier + R"(", "model": "Board 9000", "name": "test-device"})").c_str()));
    EXPECT_EQ(system["os"], json(R"({"name": "Linux", "version": "7.1"})"));
    // Taken from the host's own default locale, so the expectation is computed and not written
    // out.
    EXPECT_EQ(system["locale"], icu::Locale::getDefault().getName());
    // Free space is a text with a percentage, 16 / 64 = 25.00%, while the total is a plain number
    // in GB.
    EXPECT_EQ(system["storage"], json(R"({"internal": {"free": "25.00%", "total": 64.0}})"));
    EXPECT_EQ(system["memory"], json(R"({"active": "200.00 MB", "inactive": "100.00 MB", "wired": "50.00 MB",
                                         "free": "674.00 MB", "total": "1024.00 MB"})"));
    EXPECT_EQ(system["environment"]["uuid"], QRNUtilities::applicationImageUUID());
    EXPECT_EQ(system["environment"]["arch"], QRNUtilities::architectureName());

    // Failing providers do not stop the gathering, but they show differently: "memory" disappears,
    // while "storage" stays as an empty object.
    memory->setStatistics(std::nullopt);
    storage->setSpace(std::nullopt);
    auto degraded = QRNSystemConditionDataGroup::initialConditionDataWithSettings(settings);
    EXPECT_FALSE((*degraded)["system"].contains("memory"));
    EXPECT_EQ((*degraded)["system"]["storage"], base::Value::object());
}

TEST_F(DeviceGroupsTest, SystemSamplesMemoryEveryFiveSecondsWhileItLives) {
    keepOnly(R"({"system": true})");
    // Held weakly, so that the test does not itself keep the timer alive past its group.
    std::weak_ptr<base::Timer> timer = handler()->systemInfo()->memoryUpdaterTimer();
    // Half a second short of the interval nothing may be sampled yet; the next half second
    // completes it and brings the first record.
    clock.advance(QRNSystemConditionDataGroup::MemoryUpdateInterval - 0.5);
    EXPECT_TRUE(session->conditionData().empty());
    clock.advance(0.5);
    // Changed only after the first tick, so the first record still has the fixture's 1024 MB. The
    // second has 1 + 2 + 0 + 3 = 6 MB, and the third tick finds equal figures, which leaves two
    // records.
    memory->setStatistics(sys::MemoryStatistics{1ull << 20, 2ull << 20, 0, 3ull << 20});
    clock.advance(QRNSystemConditionDataGroup::MemoryUpdateInterval);
    clock.advance(QRNSystemConditionDataGroup::MemoryUpdateInterval);  // the same figures: dropped
    auto data = session->conditionData();
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0]["memory"]["total"], "1024.00 MB");
    EXPECT_EQ(data[1], json(R"({"memory": {"active": "1.00 MB", "inactive": "2.00 MB", "wired": "0.00 MB",
                                           "free": "3.00 MB", "total": "6.00 MB"}})"));

    // Losing the statistics counts as a change and is reported as an empty "memory" object,
    // whereas the initial conditions leave the key out.
    memory->setStatistics(std::nullopt);
    clock.advance(QRNSystemConditionDataGroup::MemoryUpdateInterval);
    EXPECT_EQ(session->conditionData().back(), json(R"({"memory": {}})"));

    // Once the group is dropped no tick may follow. The timer may be gone or merely invalidated,
    // and either is accepted.
    keepOnly(R"({"system": false})");
    auto live = timer.lock();
    EXPECT_TRUE(!live || !live->isValid());
}

TEST(QRNSystemConditionDataGroup, MachineNameAndMemoryFormat) {
    auto machine = std::make_shared<sys::FakeMachineProvider>();
    // This test runs without the fixture, so it installs its own machine fake for the length of
    // the scope.
    sys::ScopedProvider<sys::MachineProvider> scope(&sys::setMachineProvider, machine);
    machine->setHardwareModel("Board 9000");
    EXPECT_EQ(QRNSystemConditionDataGroup::getSysInfoByName("hw.machine"), "Board 9000");
    EXPECT_EQ(QRNSystemConditionDataGroup::platform(), "Board 9000");
    EXPECT_EQ(QRNSystemConditionDataGroup::getSysInfoByName("kern.hostname"), std::nullopt);
    // Bytes are divided by 1024 * 1024 and shown with two decimals: 1572864 / 1048576 = 1.5.
    EXPECT_EQ(QRNSystemConditionDataGroup::formatNumberToAvailableMemory(1572864), "1.50 MB");
    EXPECT_EQ(QRNSystemConditionDataGroup::formatNumberToAvailableMemory(0), "0.00 MB");
}

// Telephony ------------------------------------------------------------------------------------

TEST_F(DeviceGroupsTest, TelephonyNeedsTheService) {
    // The fixture leaves telephony unavailable. The result is then an empty object, and a change
    // of technology goes unreported even with the group switched on.
    EXPECT_EQ(QRNTelephonyConditionDataGroup::initialConditionDataWithSettings(settings), base::Value::object());
    keepOnly(R"({"telephony": true})");
    telephony->setRadioAccessTechnology("CTRadioAccessTechnologyLTE");
    EXPECT_TRUE(session->conditionData().empty());
}

TEST_F(DeviceGroupsTest, TelephonyCarrierAndTechnology) {
    telephony->setAvailable(true);
    // An empty carrier name counts as none, and the technology loses its "CTRadioAccessTechnology"
    // prefix. With neither value left, the "telephony" key itself is missing.
    struct Case {
        std::optional<std::string> carrier, technology;
        const char* initial;
    } cases[] = {
        {"Carrier One", "CTRadioAccessTechnologyLTE",
         R"({"telephony": {"carrier": "Carrier One", "network-type": "LTE"}})"},
        {"", "CTRadioAccessTechnologyEdge", R"({"telephony": {"network-type": "Edge"}})"},
        {"Carrier One", std::nullopt, R"({"telephony": {"carrier": "Carrier One"}})"},
        {"", std::nullopt, R"({})"},
    };
    for (const auto& c : cases) {
        telephony->setCarrierName(c.carrier);
        telephony->setRadioAccessTechnology(c.technology);
        EXPECT_EQ(QRNTelephonyConditionDataGroup::initialConditionDataWithSettings(settings), json(c.initial))
            << c.initial;
    }

    // The handler is first made here, after the loop, so the changes made in the loop have left no
    // records.
    keepOnly(R"({"telephony": true})");
    telephony->setRadioAccessTechnology("CTRadioAccessTechnologyHSDPA");
    // Losing the technology is not reported, so three changes give two records.
    telephony->setRadioAccessTechnology(std::nullopt);
    telephony->setRadioAccessTechnology("CTRadioAccessTechnologyWCDMA");
    EXPECT_EQ(session->conditionData(),
              (std::vector<base::Value>{json(R"({"network-type": "HSDPA"})"), json(R"({"network-type": "WCDMA"})")}));
    // The prefix is removed wherever it occurs, not just once at the start.
    EXPECT_EQ(QRNTelephonyConditionDataGroup::serverStringForAccessTechnology(
                  "CTRadioAccessTechnologyCTRadioAccessTechnologyX"),
              "X");
}

// Location -------------------------------------------------------------------------------------

class HostLocationDelegate : public sys::LocationManagerDelegate {
public:
    // The proxy's own answer follows its host's, so this has to be true for the host to count as
    // wanting updates.
    bool implementsDidUpdateLocations() const override { return true; }
    void didUpdateLocations(sys::LocationManager&, const std::vector<sys::Location>& locations) override {
        received.push_back(locations);
    }
    // One entry per delivery, so that a test can check that batches arrive neither merged nor
    // filtered.
    std::vector<std::vector<sys::Location>> received;
};

// Altitude and accuracies are fixed, so the tests can expect 35, 5 and 8 in the record and vary
// the position alone.
sys::Location at(double latitude, double longitude) {
    sys::Location location;
    location.latitude = latitude;
    location.longitude = longitude;
    location.altitude = 35;
    location.horizontalAccuracy = 5;
    location.verticalAccuracy = 8;
    return location;
}

// Metres north of a point, along its meridian.
constexpr double DegreesPerMetre = 180.0 / (3.14159265358979323846 * 6371000.0);

TEST_F(DeviceGroupsTest, LocationDelegatesAreProxiedAndSeeEveryUpdate) {
    keepOnly(R"({"location": true})");
    auto manager = std::make_shared<sys::LocationManager>();
    auto host = std::make_shared<HostLocationDelegate>();
    manager->setDelegate(host);
    // The manager hands back the proxy and not the delegate it was given; the host's delegate is
    // reached through the proxy.
    auto proxy = std::dynamic_pointer_cast<QRNLocationDelegateProxy>(manager->delegate());
    ASSERT_TRUE(proxy);
    EXPECT_EQ(manager->associatedObject(QRNLocationConditionDataGroup::ProxyAssociationKey), proxy);
    EXPECT_EQ(proxy->containedLocationDelegate(), host);
    manager->startUpdatingLocation();

    const double lat = 52.520008, lon = 13.404954;
    // Distance is measured from the last posted point, not the last received one. The third batch
    // is posted because 201 m from the start is more than 200; measured from the point at 150 m it
    // would be only 51 m and be dropped.
    std::vector<std::vector<sys::Location>> sent = {
        {at(lat, lon)},
        {at(lat + 150 * DegreesPerMetre, lon)},                                        // 150 m: not far enough
        {at(lat + 100 * DegreesPerMetre, lon), at(lat + 201 * DegreesPerMetre, lon)},  // the last one counts
        {at(lat + 300 * DegreesPerMetre, lon)},                                        // 99 m from the last one posted
    };
    for (const auto& batch : sent) location->deliver(batch);
    // The filter applies to the records alone: the host gets all four batches complete, including
    // the two that are not posted.
    EXPECT_EQ(host->received, sent);

    auto data = session->conditionData();
    ASSERT_EQ(data.size(), 2u);
    EXPECT_DOUBLE_EQ(data[0]["latitude"].get<double>(), lat);  // QA mode: exact
    EXPECT_EQ(data[0]["accuracy"], json(R"({"horizontal": 5.0, "vertical": 8.0})"));
    EXPECT_EQ(data[0]["altitude"], 35.0);
    EXPECT_DOUBLE_EQ(data[1]["latitude"].get<double>(), lat + 201 * DegreesPerMetre);
    // The group remembers its last posted location and gives it under "location" and "geo".
    EXPECT_EQ(handler()->locationInfo()->dictionaryRepresentation(),
              json(("{\"location\": {\"geo\": " + data[1].dump() + "}}").c_str()));
    manager->stopUpdatingLocation();
}

TEST_F(DeviceGroupsTest, LocationDistanceFilterIsStrictlyMoreThan200Metres) {
    // Made with neither a host nor a second argument, so the filter can be tried by itself.
    auto proxy = QRNLocationDelegateProxy::proxyWithLocationDelegate(nullptr, nullptr);
    sys::Location origin = at(0, 0);
    EXPECT_TRUE(proxy->distanceFilter(origin));  // nothing saved yet
    sys::LocationManager manager;
    // Saves the origin, which the following distances are measured from; until then any location
    // passes.
    proxy->didUpdateToLocation(manager, origin, std::nullopt);
    EXPECT_EQ(proxy->currentSavedLocation(), origin);
    // Points a millimetre to either side of 200 m, as exactly 200 would depend on floating-point
    // rounding.
    EXPECT_FALSE(proxy->distanceFilter(at(199.999 * DegreesPerMetre, 0)));
    EXPECT_TRUE(proxy->distanceFilter(at(200.001 * DegreesPerMetre, 0)));
    EXPECT_FALSE(proxy->implementsDidUpdateLocations());
}

TEST_F(DeviceGroupsTest, LocationInMarketModeHasThreeDecimals) {
    // Set before the handler exists, so the group works in this mode from its start.
    settings->setMode(1);
    keepOnly(R"({"location": true})");
    auto manager = std::make_shared<sys::LocationManager>();
    auto host = std::make_shared<HostLocationDelegate>();
    manager->setDelegate(host);
    // Values are rounded, not cut off: -13.4049549 becomes -13.405, where cutting would give
    // -13.404. The first location always passes the distance filter, so one record is certain.
    manager->deliverLocations({at(52.5200081, -13.4049549)});
    ASSERT_EQ(session->conditionData().size(), 1u);
    EXPECT_EQ(session->conditionData()[0]["latitude"], 52.52);
    EXPECT_EQ(session->conditionData()[0]["longitude"], -13.405);
}

TEST_F(DeviceGroupsTest, LocationProxyHoldsTheHostsDelegateWeakly) {
    auto manager = std::make_shared<sys::LocationManager>();
    auto host = std::make_shared<HostLocationDelegate>();
    manager->setDelegate(host);
    auto proxy = std::dynamic_pointer_cast<QRNLocationDelegateProxy>(manager->delegate());
    ASSERT_TRUE(proxy);
    EXPECT_TRUE(proxy->implementsDidUpdateLocations());
    // After the reset below the test holds no strong reference, so expiry proves that neither the
    // proxy nor the manager owns the host's delegate.
    std::weak_ptr<HostLocationDelegate> weak = host;
    host.reset();
    EXPECT_TRUE(weak.expired());
    // The proxy outlives its host and then answers as if no delegate wanted updates.
    EXPECT_FALSE(proxy->implementsDidUpdateLocations());

    // Null is not wrapped in a proxy, and the old proxy's association is removed along with it.
    manager->setDelegate(nullptr);
    EXPECT_EQ(manager->delegate(), nullptr);
    EXPECT_EQ(manager->associatedObject(QRNLocationConditionDataGroup::ProxyAssociationKey), nullptr);
    EXPECT_EQ(QRNLocationConditionDataGroup::initialConditionDataWithSettings(settings), base::Value::object());
}

// Build ----------------------------------------------------------------------------------------

TEST_F(DeviceGroupsTest, BuildCountsLaunchesPerVersion) {
    // Each call gathers the conditions and thereby counts one launch in the stored file, so the
    // order and number of calls matter. Version 42 goes to 1 and 2, version 43 starts at 1, and 42
    // resumes at 3. "installation" is true only for the first call, when the fresh home holds no
    // file yet, and "changed_from" appears only when the version differs from the last one.
    auto build = [&] { return (*QRNBuildConditionDataGroup::initialConditionDataWithSettings(settings))["build"]; };
    EXPECT_EQ(build(), json(R"({"installation": true, "launch_count": 1})"));
    EXPECT_EQ(build(), json(R"({"installation": false, "launch_count": 2})"));
    settings->setApplicationVersionCode("43");
    EXPECT_EQ(build(), json(R"({"installation": false, "launch_count": 1, "changed_from": "42"})"));
    settings->setApplicationVersionCode("42");
    EXPECT_EQ(build(), json(R"({"installation": false, "launch_count": 3, "changed_from": "43"})"));

    // Reads the file back through a separate store, which shows that the counts are kept on disk
    // and not merely in memory.
    QRNFileManagerService store;
    auto info = std::dynamic_pointer_cast<QRNBuildVersionInfo>(store.unarchiveObjectFromFile("buildVersionInfo"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->lastVersionUsed(), "42");
    EXPECT_EQ(info->launchCounterDictionary(), json(R"({"42": 3, "43": 1})"));

    // Through the handler too: each gathering counts.
    handler()->initialConditions();
    // The stored count of 3 became 4 through the handler's gathering, and this call makes it 5.
    // Creating the handler adds no count of its own.
    EXPECT_EQ(build()["launch_count"], 5);
}

// A damaged count in the file neither overflows at the next start nor breaks the gathering.
TEST_F(DeviceGroupsTest, DamagedLaunchCountsStopAtTheLargestOrStartAgain) {
    // "counted" is the launch count after the first gathering: the largest value stays where it
    // is, the one below it rises to the largest, and values that do not fit are discarded, so that
    // counting begins again at 1.
    struct Case {
        const char* stored;
        long long counted;
    } cases[] = {
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775806", INT64_MAX},
        {"9223372036854775808", 1},  // past what a count holds: dropped
        {"18446744073709551615", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        QRNFileManagerService store;
        // The directory must exist before the file is written, as no gathering has created it yet
        // in the first case.
        store.createPrivateDirectoryAtPath(store.basePath());
        // Written as raw text, since a count too large for the type could not be produced through
        // the class itself. Each case overwrites the file of the one before, and "42" matches the
        // fixture's version, so the damaged count is the one that gets raised.
        ASSERT_TRUE(store.writePrivateFile(
            store.basePath() + "/" + QRNBuildVersionInfo::FileName,
            std::string(R"({"$class":"QRNBuildVersionInfo","lastVersionUsed":"42","launchCounterDictionary":{"42":)") +
                c.stored + "}}"));
        auto build = (*QRNBuildConditionDataGroup::initialConditionDataWithSettings(settings))["build"];
        EXPECT_EQ(build["launch_count"], c.counted);
        // The second gathering reads what the first one wrote: a count restarted at 1 goes on to
        // 2, which shows that the file is usable again, while the largest value still does not
        // move.
        build = (*QRNBuildConditionDataGroup::initialConditionDataWithSettings(settings))["build"];
        EXPECT_EQ(build["launch_count"], c.counted == INT64_MAX ? INT64_MAX : c.counted + 1);
    }
}

}  // namespace
