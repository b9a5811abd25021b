// The older edition's records: level texts, weights, the issue's id and dictionary, the log line
// and the condition record, as the session writes them.

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Exception.h"
#include "Quillory/Shared/Model/QLYIssue.h"
#include "Quillory/Shared/Model/QLYLogObject.h"

#include <gtest/gtest.h>

namespace {

using base::Value;
using namespace qly;

TEST(QLYRecords, LevelTextsBothWays) {
    // Levels match exactly and are not ranked: 3 lies between INFO and WARNING but reads FATAL, as
    // does a negative number.
    const std::pair<int, const char*> numbers[] = {{0, "VERBOSE"}, {2, "INFO"},  {4, "WARNING"}, {8, "ERROR"},
                                                   {16, "FATAL"},  {3, "FATAL"}, {-1, "FATAL"}};
    for (const auto& [level, text] : numbers) EXPECT_EQ(QLYDataObject::stringFromQLYLogLevel(level), text) << level;
    // Matching is case-sensitive, so "info" is treated like an unknown text. Unknown and missing
    // texts both become 16, the same fallback as in the other direction, which means a misspelt
    // level is raised to the most severe one.
    const std::pair<std::optional<std::string>, int> texts[] = {
        {"VERBOSE", 0}, {"INFO", 2}, {"WARNING", 4}, {"ERROR", 8}, {"FATAL", 16}, {"info", 16}, {std::nullopt, 16}};
    for (const auto& [text, level] : texts)
        EXPECT_EQ(QLYDataObject::qlyLogLevelFromString(text), level) << text.value_or("(none)");
}

TEST(QLYRecords, WeightsGroupsAndLevels) {
    struct Case {
        std::shared_ptr<QLYDataObject> record;
        double weight;
        std::optional<std::string> group;
        int level;
    };
    // Everything but the level is fixed, so differences in weight between lines come from the
    // level alone.
    auto line = [](int level) {
        return std::make_shared<QLYLogObject>(level, QLYLogTypeDebug, "m", std::nullopt, nullptr);
    };
    auto issue = [](int type) { return std::make_shared<QLYIssue>(nullptr, "m", type, QLYIssue::Attachments{}); };
    // An unknown level is handled differently depending on the question: a line with level 3
    // weighs 1, like VERBOSE, and still reports 3 as its level, although its text would be FATAL.
    // Among the issues the problem type alone has a weight, 51, while crash and assert weigh 0.
    // Records that are not log lines report level 16, and the plain base record has no group.
    const Case cases[] = {
        {std::make_shared<QLYDataObject>(), 0, std::nullopt, 16},
        {line(16), 5, "LOG", 16},
        {line(8), 4, "LOG", 8},
        {line(4), 3, "LOG", 4},
        {line(2), 2, "LOG", 2},
        {line(0), 1, "LOG", 0},
        {line(3), 1, "LOG", 3},
        {issue(QLYIssueTypeProblem), 51, "ISSUE", 16},
        {issue(QLYIssueTypeCrash), 0, "ISSUE", 16},
        {issue(QLYIssueTypeAssert), 0, "ISSUE", 16},
        {std::make_shared<QLYConditionObject>(Value{{"screen", {{"brightness", 1}}}}), 1, "CONDITION", 16},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.record->dataObjectWeight(), c.weight) << c.record->description();
        EXPECT_EQ(base::stringFor(c.record->dictionaryRepresentation(), "group"), c.group) << c.record->description();
        EXPECT_EQ(c.record->logLevel(), c.level) << c.record->description();
    }
}

TEST(QLYRecords, LogLineAndConditionDictionaries) {
    // The clock must exist before the line is made for the timestamp to be predictable; the half
    // second shows that fractions are kept.
    base::VirtualClock clock(1700000000.5);
    // The line number goes in as the integer 42 and is written as the text "42".
    auto info = QLYDebugInfo::debugInfoWithStackTrace(base::captureCallStack(), std::string("viewDidLoad"), 42,
                                                      std::string("Screen.m"));
    QLYLogObject line(QLYLogLevelWarning, QLYLogTypeMethod, std::nullopt, std::string("net"), info);
    const Value dictionary = line.dictionaryRepresentation();
    EXPECT_EQ(dictionary["timestamp"], 1700000000.5);
    EXPECT_EQ(dictionary["group"], "LOG");
    const Value& data = dictionary["data"];
    EXPECT_EQ(data["type"], "METHOD");
    EXPECT_EQ(data["level"], "WARNING");
    EXPECT_EQ(data["message"], "") << "no message is written as empty text";
    EXPECT_EQ(data["tag"], "net");
    const Value& debug = data["debug_info"];
    EXPECT_EQ(debug["function"], "viewDidLoad");
    EXPECT_EQ(debug["line"], "42");
    EXPECT_EQ(debug["file"], "Screen.m");
    // Its presence is checked and not its value, which depends on the thread running the test.
    EXPECT_TRUE(debug.contains("thread-name"));
    const std::string stack = debug["stacktrace"].get<std::string>();
    // The frames differ from build to build, so just the layout is checked: the text begins with a
    // tab and ends with a line break.
    EXPECT_EQ(stack.front(), '\t');
    EXPECT_EQ(stack.back(), '\n');

    // An absent tag and absent debug info leave their keys out, in contrast to an absent message,
    // which is written as empty text. The comparison covers the whole of "data", so a stray null
    // entry would fail it.
    QLYLogObject bare(QLYLogLevelInfo, QLYLogTypeDebug, std::string("hello"), std::nullopt, nullptr);
    EXPECT_EQ(bare.dictionaryRepresentation()["data"],
              (Value{{"type", "DEBUG"}, {"level", "INFO"}, {"message", "hello"}}));

    // The second value is placed under "user" beside the conditions, not merged into them, so here
    // its "id" stays apart from "power".
    QLYConditionObject condition(Value{{"power", {{"level", 80}}}}, Value{{"id", 7}});
    EXPECT_EQ(condition.dictionaryRepresentation()["data"], (Value{{"power", {{"level", 80}}}, {"user", {{"id", 7}}}}));
    // Conditions must be an object because "user" is added to them by key; an array is rejected at
    // construction, before it can reach a log.
    EXPECT_THROW(QLYConditionObject(Value::array()), base::Exception);
}

TEST(QLYRecords, IssueDictionaryAndId) {
    auto shot = std::make_shared<QLYScreenshotAttachment>(std::string("/tmp"), std::string("b.png"), std::nullopt,
                                                          gfx::Rect{}, std::nullopt, std::string("m.png"),
                                                          std::string("id"), gfx::Size{1, 1});
    QLYIssue withShot(nullptr, std::string("It broke"), QLYIssueTypeProblem, shot);
    // The cast selects the overload for a single attachment. A null there must give an empty list,
    // not a list with one null entry, as the check on attachments() confirms.
    QLYIssue withoutShot(nullptr, std::nullopt, QLYIssueTypeCrash, std::shared_ptr<QLYAttachment>());

    const Value data = withShot.dictionaryRepresentation()["data"];
    EXPECT_EQ(
        data,
        (Value{
            {"issue_id", withShot.issueId()}, {"num_attachments", 1}, {"message", "It broke"}, {"type", "PROBLEM"}}));
    EXPECT_EQ(withoutShot.dictionaryRepresentation()["data"], (Value{{"message", ""}, {"type", "CRASH"}}))
        << "no attachments: neither id nor count";
    EXPECT_TRUE(withoutShot.attachments().empty());
    ASSERT_EQ(withShot.attachments().size(), 1u);

    // Identical content made in the same instant still gets its own id.
    base::VirtualClock clock(1700000000.0);
    QLYIssue first(nullptr, std::string("same"), QLYIssueTypeProblem, QLYIssue::Attachments{});
    QLYIssue second(nullptr, std::string("same"), QLYIssueTypeProblem, QLYIssue::Attachments{});
    EXPECT_NE(first.issueId(), second.issueId());
    // The id is 32 lower-case hex digits. It exists even though these issues have no attachments;
    // in that case it is merely not written to the dictionary.
    EXPECT_EQ(first.issueId().size(), 32u);
    EXPECT_EQ(first.issueId().find_first_not_of("0123456789abcdef"), std::string::npos);

    // A timestamp text gives the record its time.
    QLYIssue killed(nullptr, std::string("memory"), QLYIssueTypeCrash, QLYIssue::Attachments{},
                    std::string("1600000000.250000"));
    // The clock above is still in force at 1700000000, so the text passed in must take precedence
    // over the current time. The quarter second checks that the fraction is parsed too.
    EXPECT_DOUBLE_EQ(killed.timestamp(), 1600000000.25);
}

TEST(QLYRecords, IllegalIssueTypeRaisesWhenWritten) {
    // The constructor accepts the unknown type and assigns an id as usual. The error comes only
    // when the record is turned into a dictionary, so whoever writes records must expect the
    // exception at that point.
    QLYIssue odd(nullptr, std::string("?"), 3, QLYIssue::Attachments{});
    EXPECT_EQ(odd.issueId().size(), 32u);
    try {
        odd.dictionaryRepresentation();
        ADD_FAILURE() << "no exception";
    } catch (const base::Exception& e) {
        EXPECT_EQ(e.name(), "Illegal issue type");
        // The reason carries the offending number, so the bad type can be found from the log.
        EXPECT_EQ(e.reason(), "Request issue type with id #3 does not exists");
    }
}

}  // namespace
