// The condition groups' base: a recording announces a change only when the conditions differ
// from the last ones (whatever the order of their keys); the custom group carries its creator's
// dictionary under "custom".

#include "Platform/Foundation/NotificationCenter.h"
#include "Quillory/Shared/Model/Conditions/QLYCustomConditionDataGroup.h"
#include "Quillory/Shared/Services/QLYNotifications.h"

#include <gtest/gtest.h>

namespace {

using namespace qly;
using base::Value;

// Passes a sequence of condition values to one group and counts the notifications posted with that
// group as their object. Each value is compared with the one recorded before it, so the cases
// build on each other and their order cannot be changed freely. Equality covers nested values and
// types but not key order, which gives four announcements from the six cases. An announced value
// must also have become the group's stored conditions.
TEST(QLYConditionDataGroupTest, ARecordingIsAnnouncedOnlyWhenTheConditionsChange) {
    auto group = std::make_shared<QLYAbstractConditionDataGroup>(false);
    EXPECT_FALSE(group->dictionaryRepresentation());
    EXPECT_FALSE(QLYAbstractConditionDataGroup::initialConditionData());
    EXPECT_TRUE(group->conditionsDictionary().empty());
    int announced = 0;
    auto listener = std::make_shared<base::Object>();
    auto& center = base::NotificationCenter::defaultCenter();
    center.addObserver(
        listener, [&](const base::Notification& n) { announced += n.object() == group; },
        QLYConditionDidChangeNotification);
    struct Case {
        const char* what;
        Value conditions;
        bool announces;
    } cases[] = {
        {"nothing new: still empty", Value::object(), false},
        {"the first recording", Value{{"state", "battery"}, {"battery", {{"level", "85.00%"}}}}, true},
        {"the same, keys in another order", Value{{"battery", {{"level", "85.00%"}}}, {"state", "battery"}}, false},
        {"a nested value changes", Value{{"state", "battery"}, {"battery", {{"level", "84.00%"}}}}, true},
        {"a key more", Value{{"state", "battery"}, {"battery", {{"level", "84.00%"}}}, {"x", 1}}, true},
        {"an integer is not the same as its text",
         Value{{"state", "battery"}, {"battery", {{"level", "84.00%"}}}, {"x", "1"}}, true},
    };
    int expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        group->checkIfShouldPostNotificationAfterConditionsUpdate(c.conditions);
        // A bool adds 0 or 1, so the running total also catches an announcement that comes twice.
        expected += c.announces;
        EXPECT_EQ(announced, expected);
        if (c.announces) {
            EXPECT_EQ(group->conditionsDictionary(), c.conditions);
        }
    }
    // The block refers to locals of this test, so it must not stay registered in the shared centre
    // after they are gone.
    center.removeObserver(listener.get());
}

TEST(QLYConditionDataGroupTest, TheCustomGroupCarriesItsCreatorsDictionary) {
    // Conditions are given at construction, so the group has a representation at once and needs no
    // recording first. The second argument comes back from shouldSendPrivateData.
    QLYCustomConditionDataGroup group(Value{{"quillory", "flush"}}, true);
    EXPECT_TRUE(group.shouldSendPrivateData());
    EXPECT_EQ(group.dictionaryRepresentation(), (Value{{"custom", {{"quillory", "flush"}}}}));
}

}  // namespace
