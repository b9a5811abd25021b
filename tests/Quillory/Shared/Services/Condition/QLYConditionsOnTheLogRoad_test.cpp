// The condition handler together with the current session and the local QA service: the start-up
// conditions travel in the login request, and an announced change reaches the server in the next
// packet as a condition record.

#include "Platform/Services/Battery.h"
#include "Platform/Services/Device.h"
#include "Platform/Services/Reachability.h"
#include "Quillory/Shared/Model/Conditions/QLYNetworkInterfaceConditionGroup.h"
#include "Quillory/Shared/Services/Condition/QLYConditionHandler.h"
#include "tests/Quillory/Shared/Model/Session/QLYSessionTestSupport.h"

namespace {

using namespace qly;
using base::Value;

// The battery and network are replaced by fakes, so the conditions in the login request have known
// values whatever machine runs the test.
class ConditionsOnTheLogRoadTest : public qlysessiontest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        sys::setBatteryProvider(battery);
        // This is the reading the login must carry: Charging at 0.5 becomes "charging" and
        // "50.00%".
        battery->setReading(sys::BatteryState::Charging, 0.5f);
        // The maker ignores the host it is given and always returns the one fake. Its capture
        // shares ownership of that fake until TearDown clears the maker.
        QLYNetworkInterfaceConditionGroup::setReachabilityMaker(
            [monitor = reachability](const std::string&) -> std::shared_ptr<sys::Reachability> { return monitor; });
    }
    // Both hooks are global and outlive the fixture, so they are cleared before the next test can
    // meet them. Monitoring is switched off while the fake provider is still in place.
    void TearDown() override {
        QLYNetworkInterfaceConditionGroup::setReachabilityMaker(nullptr);
        sys::Device::currentDevice()->setBatteryMonitoringEnabled(false);
        sys::setBatteryProvider(nullptr);
        SessionTest::TearDown();
    }

    std::shared_ptr<sys::FakeBatteryProvider> battery = std::make_shared<sys::FakeBatteryProvider>();
    std::shared_ptr<sys::FakeReachability> reachability = std::make_shared<sys::FakeReachability>();
};

TEST_F(ConditionsOnTheLogRoadTest, StartUpConditionsGoWithTheLoginAndChangesWithTheNextPacket) {
    auto handler = QLYConditionHandler::make(QLYSettings::sendPrivateDataInConditions());
    auto session = QLYCurrentSession::make("1700000000.250000", network);
    // The conditions are gathered before logging in, because they travel inside the login request
    // itself.
    session->initializeSessionWithRegistrationInfo(qlysessiontest::runSettings(), handler->initialConditions());
    ASSERT_TRUE(logIn(session));
    auto login = *logins()[0].json();
    EXPECT_EQ(login["initial_condition"]["power"], (Value{{"state", "charging"}, {"battery", {{"level", "50.00%"}}}}));
    for (const char* key : {"screen", "system", "networking", "build"})
        EXPECT_TRUE(login["initial_condition"].contains(key)) << key;

    // Setting the reading changes only the fake. The device notices when it is told to update, and
    // that is what announces the change.
    battery->setReading(sys::BatteryState::Unplugged, 0.85f);
    sys::Device::currentDevice()->updateBatteryState();
    session->flushData();
    ASSERT_TRUE(waitForPackets(1, session));
    auto records = recordsOf(packets()[0]);
    // The condition record must come first of the two; the second is counted but not examined.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["group"], "CONDITION");
    EXPECT_EQ(records[0]["data"], (Value{{"power", {{"state", "battery"}, {"battery", {{"level", "85.00%"}}}}}}));
}

}  // namespace
