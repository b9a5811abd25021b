// The battery and telephony groups: the battery's words and level text, one announcement per
// new state or level, the device watched only while the group lives; the carrier at login only.

#include "Quillory/Shared/Model/Conditions/QLYBatteryConditionDataGroup.h"
#include "Quillory/Shared/Model/Conditions/QLYTelephonyConditionDataGroup.h"
#include "tests/Quillory/Shared/Model/Conditions/QLYConditionsTestSupport.h"

namespace {

using namespace qly;
using base::Value;
using sys::BatteryState;

// The listener is built after the base constructor has set the first battery reading, and is
// removed before the base destructor withdraws the providers, so it sees just what happens during
// the test.
class DeviceConditionGroupsTest : public qlyconditionstest::ConditionsTest {
protected:
    qlyconditionstest::Announcements announced;
};

TEST(QLYBatteryConditionDataGroupWords, StateWordsAndLevels) {
    EXPECT_EQ(QLYBatteryConditionDataGroup::serverStringFromBatteryState(BatteryState::Full), "charged");
    EXPECT_EQ(QLYBatteryConditionDataGroup::serverStringFromBatteryState(BatteryState::Charging), "charging");
    EXPECT_EQ(QLYBatteryConditionDataGroup::serverStringFromBatteryState(BatteryState::Unplugged), "battery");
    EXPECT_EQ(QLYBatteryConditionDataGroup::serverStringFromBatteryState(BatteryState::Unknown), "unknown");
    // A value that matches none of the states above must fall through to "unknown" rather than to
    // a real state.
    EXPECT_EQ(QLYBatteryConditionDataGroup::serverStringFromBatteryState(static_cast<BatteryState>(9)), "unknown");
    // Single precision: 0.85f * 100 is not 85 in double.
    EXPECT_EQ(QLYBatteryConditionDataGroup::percentFromBatteryLevel(0.85f), static_cast<double>(0.85f * 100.0f));
}

TEST_F(DeviceConditionGroupsTest, BatteryAnnouncesEachNewStateOrLevelOnce) {
    auto group = QLYBatteryConditionDataGroup::make(true);
    // A new group has nothing to show until the device reports a change; the reading set by the
    // fixture does not count as one.
    EXPECT_FALSE(group->dictionaryRepresentation());
    // The steps depend on their order, because each is compared with the state and level left by
    // the one before. The third changes the level alone and the fourth the state alone, so either
    // is enough for an announcement. The last passes the level -1.0 through the same conversion,
    // without clamping, and gives "-100.00%".
    struct Step {
        const char* what;
        BatteryState state;
        float level;
        std::optional<Value> announced;
    } steps[] = {
        {"unplugged at 85 %", BatteryState::Unplugged, 0.85f,
         Value{{"power", {{"state", "battery"}, {"battery", {{"level", "85.00%"}}}}}}},
        {"nothing changed", BatteryState::Unplugged, 0.85f, std::nullopt},
        {"the level drops", BatteryState::Unplugged, 0.8f,
         Value{{"power", {{"state", "battery"}, {"battery", {{"level", "80.00%"}}}}}}},
        {"plugged in", BatteryState::Charging, 0.8f,
         Value{{"power", {{"state", "charging"}, {"battery", {{"level", "80.00%"}}}}}}},
        {"full", BatteryState::Full, 1.0f,
         Value{{"power", {{"state", "charged"}, {"battery", {{"level", "100.00%"}}}}}}},
        {"the device cannot tell", BatteryState::Unknown, -1.0f,
         Value{{"power", {{"state", "unknown"}, {"battery", {{"level", "-100.00%"}}}}}}},
    };
    // A running total, not a count per step: after the repeated reading it is still 1, so a second
    // announcement of the same values would fail right there.
    size_t expected = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        batteryBecomes(step.state, step.level);
        if (step.announced) ++expected;
        // Fatal on purpose, since back() below needs a non-empty list and later steps mean nothing
        // once the count is off.
        ASSERT_EQ(announced.items.size(), expected);
        if (step.announced) {
            EXPECT_EQ(announced.items.back(), *step.announced);
        }
    }
    // The accessors still hold the values of the last step, in the same words and percentages that
    // were announced.
    EXPECT_EQ(group->currentBatteryState(), "unknown");
    EXPECT_EQ(group->currentBatteryLevel(), -100.0);
}

TEST_F(DeviceConditionGroupsTest, BatteryWatchesTheDeviceOnlyWhileItLives) {
    auto device = sys::Device::currentDevice();
    auto group = QLYBatteryConditionDataGroup::make(false);
    EXPECT_TRUE(device->isBatteryMonitoringEnabled());
    EXPECT_TRUE(device->isGeneratingDeviceOrientationNotifications());
    // This drops the test's reference, and the group must go with it: orientation notifications
    // stop, and the battery change that follows has nobody left to announce it.
    group.reset();
    EXPECT_FALSE(device->isGeneratingDeviceOrientationNotifications());
    batteryBecomes(BatteryState::Unplugged, 0.4f);
    // The listener is still registered here, so an empty list covers the whole test, including the
    // creation of the group.
    EXPECT_TRUE(announced.items.empty());
}

TEST_F(DeviceConditionGroupsTest, BatteryStartUpConditionsAreThoseOfThisMoment) {
    // Only the provider is changed and no group exists, so the static function has to obtain the
    // reading itself. The values differ from the fixture's charging at 50 %, which a stale answer
    // would show.
    battery->setReading(BatteryState::Unplugged, 0.85f);
    EXPECT_EQ(QLYBatteryConditionDataGroup::initialConditionData(),
              (Value{{"power", {{"state", "battery"}, {"battery", {{"level", "85.00%"}}}}}}));
}

TEST_F(DeviceConditionGroupsTest, TelephonyReportsANamedCarrierAtLoginOnly) {
    // The first case sets a carrier name while the service is unavailable, so availability must
    // win over the name. Where there is nothing to report the result is an empty object, not a
    // missing value.
    struct Case {
        const char* what;
        bool available;
        std::optional<std::string> carrier;
        Value expected;
    } cases[] = {
        {"no telephony service", false, std::string("Carrier One"), Value::object()},
        {"no provider", true, std::nullopt, Value::object()},
        {"an empty name", true, std::string(), Value::object()},
        {"a carrier", true, std::string("Carrier One"), Value{{"telephony", {{"carrier", "Carrier One"}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        telephony->setAvailable(c.available);
        telephony->setCarrierName(c.carrier);
        EXPECT_EQ(QLYTelephonyConditionDataGroup::initialConditionData(), c.expected);
    }
    // The live group records nothing of its own.
    EXPECT_FALSE(std::make_shared<QLYTelephonyConditionDataGroup>(true)->dictionaryRepresentation());
}

}  // namespace
