// The condition handler: which groups it makes with and without a stored filter, which announced
// changes become condition records, the memory-warning line, the start-up conditions and the
// merged current conditions.

#include "Platform/Foundation/Application.h"
#include "Quillory/Shared/Model/Conditions/QLYBatteryConditionDataGroup.h"
#include "Quillory/Shared/Model/Conditions/QLYCustomConditionDataGroup.h"
#include "Quillory/Shared/Model/Conditions/QLYLocationConditionDataGroup.h"
#include "Quillory/Shared/Model/Conditions/QLYScreenConditionDataGroup.h"
#include "Quillory/Shared/Services/Condition/QLYConditionHandler.h"
#include "Quillory/Shared/Services/QLYFileManagerService.h"
#include "tests/Quillory/Shared/Model/Conditions/QLYConditionsTestSupport.h"
#include "tests/Quillory/Shared/Utility/QLYDebugLogCapture.h"

namespace {

using namespace qly;
using base::Value;

// These are the key names the handler answers to through valueForKey. Their order here decides the
// order of what liveSlots returns, so expected lists in the tests must follow it. "customInfo" is
// not among them: the first test expects null for that key even when no filter is stored.
const char* const AllSlots[] = {"screenInfo", "powerInfo",    "networkingInfo",  "telephonyInfo",
                                "systemInfo", "locationInfo", "applicationState"};

// The base fixture supplies the fakes (location, telephony, reachability) and `road`, which
// collects what the handler logs. A test sets up the fakes and any stored filter first, then makes
// the handler, causes changes and reads `road`.
class ConditionHandlerTest : public qlyconditionstest::ConditionsTest {
protected:
    // A slot counts as live when its key gives a non-null value. The result follows AllSlots and
    // not the order in which groups were made, so after adding the screen group to a handler that
    // had only power, the list is still {"screenInfo", "powerInfo"}.
    std::vector<std::string> liveSlots(const QLYConditionHandler& handler) const {
        std::vector<std::string> live;
        for (const char* slot : AllSlots)
            if (handler.valueForKey(slot)) live.push_back(slot);
        return live;
    }
    // The keys of the condition records logged so far, in order.
    std::vector<std::string> recordKeys() const {
        // Each record's data is a dictionary, and all of its keys are appended. Comparing the
        // whole list therefore checks three things at once: which changes were logged, in what
        // order, and that no extra record slipped in.
        std::vector<std::string> keys;
        for (const auto& data : road.conditionData())
            for (auto it = data.begin(); it != data.end(); ++it) keys.push_back(it.key());
        return keys;
    }
    // One change of each kind the live groups watch.
    void changeEverything() {
        // The order of these four steps is the order of the expected records: power, screen,
        // networking, application-state. The tests read the records straight afterwards without
        // running the main loop, so they also rely on the records being written while the change
        // is announced.
        batteryBecomes(sys::BatteryState::Unplugged, 0.85f);
        sys::Device::currentDevice()->setOrientation(sys::DeviceOrientation::LandscapeLeft);
        reachability->setStatus(sys::ReachableViaWiFi);
        base::NotificationCenter::defaultCenter().post(base::ApplicationWillResignActiveNotification);
    }
};

// The location fake has to be available before the handler is made, or the seventh slot would be
// empty. The argument of make is the private-data flag, which the handler hands on to its groups,
// as the check on powerInfo shows.
TEST_F(ConditionHandlerTest, WithoutAStoredFilterAllSevenGroupsLiveAndEveryChangeIsLogged) {
    location->setAvailable(true);
    auto handler = QLYConditionHandler::make(true);
    EXPECT_FALSE(handler->currentConditionFilters());
    EXPECT_EQ(liveSlots(*handler), (std::vector<std::string>(std::begin(AllSlots), std::end(AllSlots))));
    EXPECT_TRUE(handler->powerInfo()->shouldSendPrivateData());
    EXPECT_EQ(handler->valueForKey("customInfo"), nullptr);

    changeEverything();
    EXPECT_EQ(recordKeys(), (std::vector<std::string>{"power", "screen", "networking", "application-state"}));
    // The reading passes through as text: Unplugged becomes "battery", and 0.85 becomes the
    // percentage "85.00%" with two decimals.
    EXPECT_EQ(road.conditionData().front(),
              (Value{{"power", {{"state", "battery"}, {"battery", {{"level", "85.00%"}}}}}}));
    EXPECT_EQ(road.conditionData().back(), (Value{{"application-state", "application-will-resing-active"}}));
}

// One slot of the seven stays null and the other six are made as usual, so a missing location
// service does not stop the rest.
TEST_F(ConditionHandlerTest, WithoutTheLocationServiceTheLocationSlotStaysEmpty) {
    auto handler = QLYConditionHandler::make(false);
    EXPECT_EQ(handler->locationInfo(), nullptr);
    EXPECT_EQ(liveSlots(*handler).size(), 6u);
}

TEST_F(ConditionHandlerTest, AStoredFilterMakesOnlyItsTrueGroupsAndLogsOnlyThem) {
    // The filter must be saved before make, because the handler picks up the stored filter while
    // it is being made. Here "power" is true, "screen" is false and the other names are absent, so
    // of the seven slots just powerInfo is filled.
    QLYFileManagerService::saveConditionFilters(Value{{"power", true}, {"screen", false}});
    auto handler = QLYConditionHandler::make(true);
    EXPECT_EQ(handler->currentConditionFilters(), (Value{{"power", true}, {"screen", false}}));
    EXPECT_EQ(liveSlots(*handler), (std::vector<std::string>{"powerInfo"}));

    changeEverything();
    // The same four changes happen as in the unfiltered test, but one record results, since no
    // group was made to watch the other three.
    EXPECT_EQ(recordKeys(), (std::vector<std::string>{"power"}));
}

TEST_F(ConditionHandlerTest, AFalseEntryDropsItsGroupAndItsChangesStop) {
    auto handler = QLYConditionHandler::make(true);
    // A weak pointer is needed here. A shared one would keep the group alive by itself, and
    // expired() could then not show that the handler let go of the last reference.
    std::weak_ptr<QLYBatteryConditionDataGroup> battery = handler->powerInfo();
    handler->setConditionLogingRestrictions(Value{{"power", false}});
    EXPECT_EQ(handler->powerInfo(), nullptr);
    EXPECT_TRUE(battery.expired());
    // Keys the filter lacks leave their groups where they are.
    EXPECT_EQ(liveSlots(*handler).size(), 5u);

    batteryBecomes(sys::BatteryState::Unplugged, 0.3f);
    EXPECT_TRUE(road.conditionData().empty());
}

// The stored filter leaves powerInfo as the one live group at first. Holding it in `battery` lets
// the later comparison prove that the same object survived, and not that an equal one was made in
// its place.
TEST_F(ConditionHandlerTest, ATrueEntryMakesAMissingGroupAndKeepsALiveOne) {
    QLYFileManagerService::saveConditionFilters(Value{{"power", true}});
    auto handler = QLYConditionHandler::make(false);
    auto battery = handler->powerInfo();
    // Each entry takes a different path: power is already live and is kept, screen is missing and
    // gets made, and "application" and "custom" make nothing. The new screen group still carries
    // the private-data flag that make received earlier, here false.
    handler->setConditionLogingRestrictions(
        Value{{"power", true}, {"screen", true}, {"application", true}, {"custom", true}});
    EXPECT_EQ(handler->powerInfo(), battery);
    EXPECT_FALSE(handler->screenInfo()->shouldSendPrivateData());
    // No filter entry makes the application-state group, and names without a slot are skipped.
    EXPECT_EQ(liveSlots(*handler), (std::vector<std::string>{"screenInfo", "powerInfo"}));
}

// Two separate mechanisms are at work. A false entry removes a group from its slot, while a change
// is also checked against the filter at the moment it is announced, so a group that is still live
// can be silenced.
TEST_F(ConditionHandlerTest, WithAFilterInForceUnnamedGroupsAndCustomGroupsAreDropped) {
    auto handler = QLYConditionHandler::make(true);
    handler->setConditionLogingRestrictions(Value{{"screen", true}, {"application", false}});
    // The application-state group stays, but its changes no longer count.
    EXPECT_NE(handler->applicationState(), nullptr);

    // The battery and networking groups are still in their slots here, as an absent name removes
    // nothing. Their changes are dropped all the same, because a name missing from a filter in
    // force counts as disabled.
    changeEverything();
    // A custom group has no slot, so the test announces it by posting the notification with the
    // group as its object. Its class has no filter name, which lets it through without a filter
    // but stops it once one is set.
    auto custom = std::make_shared<QLYCustomConditionDataGroup>(Value{{"quillory", "flush"}}, true);
    base::NotificationCenter::defaultCenter().post(QLYConditionDidChangeNotification, custom);
    EXPECT_EQ(recordKeys(), (std::vector<std::string>{"screen"}));
}

TEST_F(ConditionHandlerTest, FilterCheckByClass) {
    auto handler = QLYConditionHandler::make(true);
    // The handler looks filters up by class name as text, so the demangled name has to match the
    // dictionary's keys exactly. The first check below pins that form to the bare class name.
    const std::string battery = base::demangledClassName(typeid(QLYBatteryConditionDataGroup));
    const std::string screen = base::demangledClassName(typeid(QLYScreenConditionDataGroup));
    const std::string custom = base::demangledClassName(typeid(QLYCustomConditionDataGroup));
    EXPECT_EQ(battery, "QLYBatteryConditionDataGroup");
    EXPECT_EQ(handler->conditionClassToFilterNameDictionary().at(battery), "power");
    // Seven classes have a filter name. The custom group's class is not among them, which is what
    // the "class without a filter name" case relies on.
    EXPECT_EQ(handler->conditionClassToFilterNameDictionary().size(), 7u);
    // Each case goes from class name to filter name to the filter's value. For {"power": 1} the
    // battery class maps to "power", the value 1 is non-zero and the answer is true; for the text
    // "true" the answer is false.
    struct Case {
        const char* what;
        std::optional<Value> filter;
        std::string className;
        bool enabled;
    } cases[] = {
        {"no filter: everything", std::nullopt, custom, true},
        {"true entry", Value{{"power", true}}, battery, true},
        {"false entry", Value{{"power", false}}, battery, false},
        {"name missing from the filter", Value{{"power", true}}, screen, false},
        {"class without a filter name", Value{{"power", true}}, custom, false},
        {"a number counts by being non-zero", Value{{"power", 1}}, battery, true},
        {"a text is no switch", Value{{"power", "true"}}, battery, false},
        {"a filter that is no dictionary is none", Value::array(), custom, true},
    };
    // One handler serves all cases, so each filter must fully replace the one before. The last
    // case depends on it: the array follows {"power": "true"}, and the custom class is enabled
    // again only because no filter is left in force.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        handler->setConditionLogingRestrictions(c.filter);
        EXPECT_EQ(handler->checkIsConditionFilterEnabledForClass(c.className), c.enabled);
    }
}

// Both groups are made to read their values twice with nothing changed in between. A reading equal
// to the last one makes no record, so four readings give two records: one for power and one for
// screen.
TEST_F(ConditionHandlerTest, EqualRecordingsMakeOneRecordWithoutUserInfo) {
    auto handler = QLYConditionHandler::make(true);
    batteryBecomes(sys::BatteryState::Unplugged, 0.85f);
    sys::Device::currentDevice()->updateBatteryState();
    handler->screenInfo()->updateScreenInformation();
    handler->screenInfo()->updateScreenInformation();
    ASSERT_EQ(road.records.size(), 2u);
    auto record = road.records.front()->dictionaryRepresentation();
    EXPECT_EQ(record["group"], "CONDITION");
    EXPECT_FALSE(record["data"].contains("user"));
    // A screen record carries just the orientation, while the initial conditions also give width
    // and height.
    EXPECT_EQ(road.conditionData()[1], (Value{{"screen", {{"orientation", "Portrait"}}}}));
}

TEST_F(ConditionHandlerTest, ASenderThatIsNoGroupIsReportedAndDropped) {
    auto handler = QLYConditionHandler::make(true);
    // The switch must be on before the post, since the report is a debug line. LogLines has to
    // exist by then too, or the line would be printed without being captured.
    qlytest::EnvironmentSwitch debug("QLY_DEBUG", "YES");
    qlytest::LogLines lines;
    base::NotificationCenter::defaultCenter().post(QLYConditionDidChangeNotification, std::make_shared<base::Object>());
    EXPECT_TRUE(road.records.empty());
    ASSERT_EQ(lines.lines().size(), 1u);
    // The text after "0x" is the object's address and differs between runs, so the line is matched
    // in two pieces around it.
    EXPECT_NE(lines.lines()[0].find("[QLY]Expected <Object: 0x"), std::string::npos);
    EXPECT_NE(lines.lines()[0].find("to conform to protocol NSObject and QLYDictionaryConvertable"), std::string::npos);
}

TEST_F(ConditionHandlerTest, AMemoryWarningLogsOneWarningLineWhenTheLoopIsIdle) {
    auto handler = QLYConditionHandler::make(true);
    base::NotificationCenter::defaultCenter().post(base::ApplicationDidReceiveMemoryWarningNotification);
    // Nothing has been written at this point. The line appears only once the main loop has run, so
    // dropping the drain below would make the test fail.
    EXPECT_TRUE(road.records.empty());
    drainMainLoop();
    ASSERT_EQ(road.logLines().size(), 1u);
    auto line = road.logLines()[0];
    EXPECT_EQ(line->logLevel(), QLYLogLevelWarning);
    EXPECT_EQ(line->logType(), QLYLogTypeDebug);
    EXPECT_EQ(line->message(), "Memory warning was thrown.");
    EXPECT_FALSE(line->tag());
    EXPECT_FALSE(line->debugInfo());
}

// The reset drops the sole reference to the handler, and the same changes and warning then follow.
// The drain matters although nothing is expected: a memory-warning line is written late, and
// without running the loop it would go unnoticed.
TEST_F(ConditionHandlerTest, AGoneHandlerLogsNothingMore) {
    auto handler = QLYConditionHandler::make(true);
    handler.reset();
    changeEverything();
    base::NotificationCenter::defaultCenter().post(base::ApplicationDidReceiveMemoryWarningNotification);
    drainMainLoop();
    EXPECT_TRUE(road.records.empty());
}

// The stored filter {"power": false} leaves no group live, yet "power" still shows up in the
// result. The start-up conditions are thus gathered without the slots and without regard to the
// filter.
TEST_F(ConditionHandlerTest, InitialConditionsMergeEveryGroupClassWhetherOrNotItsGroupLives) {
    telephony->setAvailable(true);
    telephony->setCarrierName(std::string("Carrier One"));
    QLYFileManagerService::saveConditionFilters(Value{{"power", false}});
    auto handler = QLYConditionHandler::make(true);
    EXPECT_TRUE(liveSlots(*handler).empty());

    Value conditions = handler->initialConditions();
    std::vector<std::string> keys;
    for (auto it = conditions.begin(); it != conditions.end(); ++it) keys.push_back(it.key());
    // The keys come out in the order they were merged, not sorted, so this list also pins the
    // merge order. Location and application state add no key here.
    EXPECT_EQ(keys, (std::vector<std::string>{"screen", "system", "power", "networking", "telephony", "build"}));
    EXPECT_EQ(conditions["power"], (Value{{"state", "charging"}, {"battery", {{"level", "50.00%"}}}}));
    EXPECT_EQ(conditions["telephony"], (Value{{"carrier", "Carrier One"}}));
    EXPECT_EQ(conditions["screen"], (Value{{"width", 640.0}, {"height", 1136.0}, {"orientation", "Portrait"}}));
    EXPECT_EQ(conditions["networking"]["active-interface"], "none");
    EXPECT_EQ(conditions["build"]["installation"], true);
    EXPECT_EQ(conditions["system"]["os"], (Value{{"name", "Linux"}, {"version", "7.1"}}));
    EXPECT_TRUE(conditions["system"]["device"].contains("id"));
}

// Each line makes a new handler, asks it once and lets it go. The count must therefore be kept
// outside the handler: it goes from 1 to 2, and "installation" is true only the first time.
// Swapping the lines would swap the results.
TEST_F(ConditionHandlerTest, TheBuildEntryCountsStartsPerVersion) {
    auto first = QLYConditionHandler::make(true)->initialConditions()["build"];
    auto second = QLYConditionHandler::make(true)->initialConditions()["build"];
    EXPECT_EQ(first, (Value{{"installation", true}, {"launch_count", 1}}));
    EXPECT_EQ(second, (Value{{"installation", false}, {"launch_count", 2}}));
}

// A fresh handler gives an empty dictionary, since live groups add nothing until they have
// recorded something. Location is available here but records no change, so it stays absent even at
// the end.
TEST_F(ConditionHandlerTest, CurrentConditionsMergeTheSixGroupsThatRecordedSomething) {
    location->setAvailable(true);
    auto handler = QLYConditionHandler::make(true);
    EXPECT_EQ(handler->dictionaryRepresentation(), Value::object());
    changeEverything();
    Value current = handler->dictionaryRepresentation();
    std::vector<std::string> keys;
    for (auto it = current.begin(); it != current.end(); ++it) keys.push_back(it.key());
    // The application-state group's last entry is not part of it.
    EXPECT_EQ(keys, (std::vector<std::string>{"screen", "power", "networking"}));
    EXPECT_EQ(handler->description(), base::format("%@", current));
}

// Only a missing value turns into "none". An empty string is a value and comes back empty, so a
// caller can still tell the two apart.
TEST(QLYConditionHandlerHelpers, StringOrNoneWhenNil) {
    EXPECT_EQ(QLYConditionHandler::stringOrNoneWhenNil(std::nullopt), "none");
    EXPECT_EQ(QLYConditionHandler::stringOrNoneWhenNil(std::string("10.0.0.2")), "10.0.0.2");
    EXPECT_EQ(QLYConditionHandler::stringOrNoneWhenNil(std::string()), "");
}

}  // namespace
