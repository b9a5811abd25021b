// The condition handler: the groups it keeps under the server's filters, the records it makes of
// their changes, the stored filters across starts, the memory warning, the merged initial
// conditions, and the JSON form of a condition record.

#include "tests/Norvella/Model/Conditions/ConditionsTestSupport.h"

#include "Norvella/Model/Conditions/QRNBatteryConditionDataGroup.h"
#include "Norvella/Model/Conditions/QRNCustomConditionDataGroup.h"
#include "Norvella/Model/Conditions/QRNLocationConditionDataGroup.h"
#include "Norvella/Model/Conditions/QRNNetworkInterfaceConditionGroup.h"
#include "Norvella/Model/Conditions/QRNScreenConditionDataGroup.h"
#include "Norvella/Model/Conditions/QRNSystemConditionDataGroup.h"
#include "Norvella/Model/Conditions/QRNTelephonyConditionDataGroup.h"
#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Platform/Foundation/Application.h"
#include "Platform/Foundation/RunLoop.h"

namespace {

using conditionstest::json;
using qrn::QRNConditionHandler;

// Adds ways to see the handler from outside: which groups exist, and which keys their changes
// brought to the session. The two differ, because a group can be alive and still be kept from
// reporting.
class ConditionHandlerTest : public conditionstest::ConditionsTest {
protected:
    // Asks for each group by its property name, the filter name plus "Info" ("screen" gives
    // "screenInfo"). The result keeps the order of filterNames(), so a full set can be compared
    // with that list directly.
    std::vector<std::string> liveGroups() {
        std::vector<std::string> live;
        for (const auto& name : QRNConditionHandler::filterNames())
            if (handler()->valueForKey(name + "Info")) live.push_back(name);
        return live;
    }
    // One change from every live group's source.
    void changeEverything() {
        sys::Device::currentDevice()->setOrientation(sys::DeviceOrientation::LandscapeRight);
        battery->setReading(sys::BatteryState::Full, 1.0f);
        // The new reading has to be in place before this call, which makes the device take it up.
        sys::Device::currentDevice()->updateBatteryState();
        base::Application::shared().becomeActive();
        // Memory is reported on a timer and not on an event, so a full interval has to pass before
        // its record is due.
        clock.advance(qrn::QRNSystemConditionDataGroup::MemoryUpdateInterval);
    }
    // Gathers the top-level keys of the condition records in the order they were logged. A key
    // that several records hold appears several times.
    std::vector<std::string> reportedKeys() {
        std::vector<std::string> keys;
        for (const auto& data : session->conditionData())
            for (auto it = data.begin(); it != data.end(); ++it) keys.push_back(it.key());
        return keys;
    }
};

TEST_F(ConditionHandlerTest, WithoutStoredFiltersEveryGroupLivesAndIsLogged) {
    EXPECT_EQ(liveGroups(), QRNConditionHandler::filterNames());
    EXPECT_TRUE(handler()->screenInfo() && handler()->powerInfo() && handler()->networkingInfo() &&
                handler()->telephonyInfo() && handler()->systemInfo() && handler()->customInfo() &&
                handler()->locationInfo());
    // No filters is a state of its own, not the same as a set of filters that leaves a name out:
    // here everything is logged, there the omitted group is silent.
    EXPECT_FALSE(handler()->currentConditionFilters());
    EXPECT_EQ(handler()->conditionClassToFilterNameDictionary().at("QRNBatteryConditionDataGroup"), "power");
    EXPECT_EQ(handler()->conditionClassToFilterNameDictionary().size(), 7u);

    changeEverything();
    auto keys = reportedKeys();
    // Looks for presence alone, so the order of the records and any further keys in them do not
    // matter.
    for (const char* key : {"orientation", "state", "application-state", "memory"})
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
}

TEST_F(ConditionHandlerTest, WithoutLocationServiceThereIsNoLocationGroup) {
    // Set before the test first asks for the handler, because the availability matters when the
    // groups are made.
    location->setAvailable(false);
    EXPECT_FALSE(handler()->locationInfo());
    EXPECT_EQ(liveGroups().size(), 6u);
}

TEST_F(ConditionHandlerTest, OnlyScreenFilteredOnLogsOnlyScreenAndSticksForTheNextStart) {
    // Naming one group is enough to silence the other six, as a name left out counts as switched
    // off.
    handler()->setConditionLogingRestrictions(json(R"({"screen": true})"));
    changeEverything();
    EXPECT_EQ(reportedKeys(), (std::vector<std::string>{"orientation"}));
    // Switched off by omission, the others still live in this run: they report nothing.
    EXPECT_TRUE(handler()->powerInfo());

    // The new handler reads the stored filters while it makes its groups, so a name left out now
    // means that no group is made, where before it meant a silent one.
    restart();
    EXPECT_EQ(handler()->currentConditionFilters(), json(R"({"screen": true})"));
    EXPECT_EQ(liveGroups(), (std::vector<std::string>{"screen"}));
}

TEST_F(ConditionHandlerTest, AFalseFilterDropsItsGroupAtOnce) {
    // A weak pointer, so that the test does not keep the group alive itself; its expiry then shows
    // that the handler has let go of the last reference.
    std::weak_ptr<qrn::QRNBatteryConditionDataGroup> battery = handler()->powerInfo();
    ASSERT_FALSE(battery.expired());
    // Establishes the starting state, without which the same check after the drop would prove
    // nothing.
    EXPECT_TRUE(sys::Device::currentDevice()->isGeneratingDeviceOrientationNotifications());

    // An explicit false removes the group during the run, unlike a missing name. The unknown name
    // does no harm while it is switched off.
    handler()->setConditionLogingRestrictions(json(R"({"power": false, "unknown": false})"));
    EXPECT_TRUE(battery.expired());
    EXPECT_FALSE(handler()->powerInfo());
    // The dropped group undid its watching.
    EXPECT_FALSE(sys::Device::currentDevice()->isGeneratingDeviceOrientationNotifications());
    // The filters are kept as they came, with the unknown name included.
    EXPECT_EQ(handler()->currentConditionFilters(), json(R"({"power": false, "unknown": false})"));

    // Switched on again: a new group.
    handler()->setConditionLogingRestrictions(json(R"({"power": true})"));
    EXPECT_TRUE(handler()->powerInfo());
}

TEST_F(ConditionHandlerTest, AnUnknownFilterSwitchedOnStopsTheRest) {
    // Takes the screen group away first, so that its return, or its absence, can be seen after the
    // next filters.
    handler()->setConditionLogingRestrictions(json(R"({"screen": false})"));
    ASSERT_FALSE(handler()->screenInfo());

    // Wraps just the one call, so the text captured is what the handler wrote while applying these
    // filters.
    testing::internal::CaptureStderr();
    handler()->setConditionLogingRestrictions(json(R"({"weather": true, "screen": true})"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[WARNING]There are more than 1 classes for string. String: weather. ClassesForString: []"),
              std::string::npos)
        << err;
    // "weather" stands before "screen" and matches no class, so the work ends there and the screen
    // group is not made again, though its own filter is true.
    EXPECT_FALSE(handler()->screenInfo());
    // Saved and in force all the same.
    EXPECT_EQ(handler()->currentConditionFilters(), json(R"({"weather": true, "screen": true})"));
    // Power is not named in the new filters and so counts as off, which shows that they are the
    // ones being consulted.
    EXPECT_FALSE(handler()->checkIsConditionFilterEnabledForClass("QRNBatteryConditionDataGroup"));
}

// With no filters every class is enabled, even one the handler does not know. Once there are
// filters, a class needs a name among them with a true value: the number 1 passes, the string
// "yes" does not, and an unknown class is refused.
TEST_F(ConditionHandlerTest, EnabledCheckTable) {
    struct Case {
        const char* filters;
        const char* className;
        bool enabled;
    } cases[] = {
        {nullptr, "QRNScreenConditionDataGroup", true},
        {nullptr, "SomethingElse", true},
        {R"({"screen": true})", "QRNScreenConditionDataGroup", true},
        {R"({"screen": true})", "QRNBatteryConditionDataGroup", false},
        {R"({"power": false})", "QRNBatteryConditionDataGroup", false},
        {R"({"power": 1})", "QRNBatteryConditionDataGroup", true},
        {R"({"power": "yes"})", "QRNBatteryConditionDataGroup", false},
        {R"({"screen": true})", "SomethingElse", false},
        // Not a dictionary of filters: no filters at all.
        {R"(["screen"])", "QRNBatteryConditionDataGroup", true},
    };
    for (const auto& c : cases) {
        // The one handler goes through all the rows, each replacing the filters of the row before.
        handler()->setConditionLogingRestrictions(c.filters ? std::optional(json(c.filters)) : std::nullopt);
        EXPECT_EQ(handler()->checkIsConditionFilterEnabledForClass(c.className), c.enabled)
            << (c.filters ? c.filters : "none") << " " << c.className;
    }
}

TEST_F(ConditionHandlerTest, NoFiltersFromTheServerLogEveryLivingGroupAgainButDroppedOnesStayDropped) {
    // Brings about both kinds of "off" at once: power is dropped, while the names left out stay
    // alive but silent.
    handler()->setConditionLogingRestrictions(json(R"({"screen": true, "power": false})"));
    handler()->setConditionLogingRestrictions(std::nullopt);
    EXPECT_FALSE(handler()->powerInfo());
    // The check speaks of the filters and not of the group: it says yes for power although there
    // is no such group now.
    EXPECT_TRUE(handler()->checkIsConditionFilterEnabledForClass("QRNBatteryConditionDataGroup"));
    // The group behind this key was silent under the first filters, so its record shows that
    // lifting them lets it report again.
    base::Application::shared().resignActive();
    EXPECT_EQ(reportedKeys(), (std::vector<std::string>{"application-state"}));

    restart();  // the stored nil filters make all seven again
    EXPECT_EQ(liveGroups(), QRNConditionHandler::filterNames());
}

// A report is compared with the one just before it, by content and not by the order of its keys.
// The second equals the first and adds nothing; the fourth equals the first too, but follows a
// different one and is logged. Four reports thus make three records.
TEST_F(ConditionHandlerTest, EqualReportsMakeOneRecordWithoutUser) {
    auto group = handler()->customInfo();
    group->updateConditionsAndPostNotificationIfNeeded(json(R"({"a": 1, "b": {"c": 2, "d": 3}})"));
    group->updateConditionsAndPostNotificationIfNeeded(json(R"({"b": {"d": 3, "c": 2}, "a": 1})"));
    group->updateConditionsAndPostNotificationIfNeeded(json(R"({"a": 2})"));
    group->updateConditionsAndPostNotificationIfNeeded(json(R"({"a": 1, "b": {"c": 2, "d": 3}})"));
    auto data = session->conditionData();
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[0], json(R"({"a": 1, "b": {"c": 2, "d": 3}})"));
    EXPECT_EQ(data[1], json(R"({"a": 2})"));
    for (const auto& d : data) EXPECT_FALSE(d.contains("user"));
    // The group keeps the latest report, which here has the same content as the first.
    EXPECT_EQ(group->conditionsDictionary(), json(R"({"a": 1, "b": {"c": 2, "d": 3}})"));
}

TEST_F(ConditionHandlerTest, MemoryWarningIsAWarningLogRecord) {
    // Called for its effect alone: a handler has to exist before the warning is sent, or nobody
    // would hear it.
    handler();
    base::Application::shared().receiveMemoryWarning();
    auto logs = session->logRecords();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]->logLevel(), qrn::QRNInternalLogLevelWarning);
    EXPECT_EQ(logs[0]->logType(), qrn::QRNLogTypeDebug);
    EXPECT_EQ(logs[0]->logMessage(), "Memory warning was thrown.");
    EXPECT_EQ(logs[0]->logTag(), std::nullopt);
    EXPECT_EQ(logs[0]->debugInfo(), nullptr);
    // The warning goes to the log and makes no condition record beside it.
    EXPECT_TRUE(session->conditionData().empty());

    // A dropped handler hears no more warnings.
    session->objects.clear();
    // The test does not ask for a new handler after this, so any record that turned up could come
    // only from the old one.
    restart();
    base::Application::shared().receiveMemoryWarning();
    EXPECT_TRUE(session->objects.empty());
}

TEST_F(ConditionHandlerTest, StoredFiltersFile) {
    handler()->setConditionLogingRestrictions(json(R"({"system": true})"));
    // A second store, made apart from the handler's, finds the same file, so what it reads has
    // really been written to disk.
    qrn::QRNFileManagerService store;
    EXPECT_TRUE(std::filesystem::exists(store.basePath() + "/conditionFilters"));
    EXPECT_EQ(store.conditionFilters(), json(R"({"system": true})"));

    // A damaged file counts as none: everything lives again.
    std::ofstream(store.basePath() + "/conditionFilters") << "{broken";
    restart();
    EXPECT_EQ(liveGroups(), QRNConditionHandler::filterNames());
}

TEST_F(ConditionHandlerTest, InitialConditionsMergeEveryGroupInOrder) {
    // The gathering has a side effect, the launch count, so the number of calls in this test
    // matters.
    auto initial = handler()->initialConditions();
    std::vector<std::string> keys;
    for (auto it = initial.begin(); it != initial.end(); ++it) keys.push_back(it.key());
    // No telephony service here, and location and custom add nothing.
    EXPECT_EQ(keys, (std::vector<std::string>{"screen", "system", "power", "networking", "build"}));

    // Both are changed while the handler is running, and the next gathering takes them in: the
    // telephony values are read at each call.
    telephony->setAvailable(true);
    telephony->setCarrierName("Carrier");
    EXPECT_TRUE(handler()->initialConditions().contains("telephony"));
    // Each gathering counts a launch.
    EXPECT_EQ(handler()->initialConditions()["build"]["launch_count"], 3);
}

TEST_F(ConditionHandlerTest, DictionaryRepresentationOfTheLastReports) {
    // Before any report the answer is an empty object, not null.
    EXPECT_EQ(handler()->dictionaryRepresentation(), base::Value::object());
    sys::Device::currentDevice()->setOrientation(sys::DeviceOrientation::FaceUp);
    handler()->customInfo()->updateConditionsAndPostNotificationIfNeeded(json(R"({"x": 1})"));
    location->deliver({});
    // The screen's report stands under its filter name. The custom report {"x": 1} and the empty
    // location delivery leave no trace here.
    EXPECT_EQ(handler()->dictionaryRepresentation(), json(R"({"screen": {"orientation": "Face up"}})"));
    EXPECT_EQ(handler()->description(), base::format("%@", json(R"({"screen": {"orientation": "Face up"}})")));
}

TEST_F(ConditionHandlerTest, HelpersAndUnknownProperties) {
    EXPECT_EQ(QRNConditionHandler::stringOrNoneWhenNil(std::nullopt), "none");
    EXPECT_EQ(QRNConditionHandler::stringOrNoneWhenNil("10.0.0.2"), "10.0.0.2");
    // The key must be a full property name. An unknown one and a bare filter name such as "screen"
    // both give null instead of failing.
    EXPECT_EQ(handler()->valueForKey("weatherInfo"), nullptr);
    EXPECT_EQ(handler()->valueForKey("screen"), nullptr);
}

TEST(QRNConditionObject, JSONForm) {
    qrn::QRNConditionObject change(json(R"({"orientation": "Portrait"})"), std::nullopt);
    auto form = change.dictionaryRepresentation();
    EXPECT_EQ(form["group"], "CONDITION");
    // Pins the timestamp down as a JSON floating-point number, not an integer or a text; the value
    // itself varies from run to run.
    EXPECT_TRUE(form["timestamp"].is_number_float());
    EXPECT_EQ(form["data"], json(R"({"orientation": "Portrait"})"));
    EXPECT_DOUBLE_EQ(change.dataObjectWeight(), 1.0);
    EXPECT_EQ(qrn::QRNConditionObject::groupType(), "CONDITION");

    // The user's data goes inside "data", next to the condition's own keys, and not beside "group"
    // and "timestamp". With std::nullopt, as above, no "user" key is written.
    qrn::QRNConditionObject flush(json(R"({"custom": {"norvella": "flush"}})"), json(R"({"by": "test"})"));
    EXPECT_EQ(flush.dictionaryRepresentation()["data"],
              json(R"({"custom": {"norvella": "flush"}, "user": {"by": "test"}})"));
}

}  // namespace
