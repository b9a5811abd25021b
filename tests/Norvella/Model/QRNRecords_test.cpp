/*
 * Checks the records that the SDK logs and the screenshots that issues carry. Log lines and issues
 * are built from plain values and debug information, then read back as dictionary form, weight and
 * JSON text; for log lines the directly written JSON must match the dictionary's dump byte for
 * byte. Further tests cover rounded timestamps, distinct identifiers, stack and thread texts, the
 * archive of an attachment and the drawing of a thumbnail. Order matters in several of them:
 * records are written one after another on a single thread so that text left from the previous
 * record would show, and a fixed clock is installed before a record is made and taken away
 * afterwards.
 */
#include "Norvella/Model/QRNDebugInfo.h"
#include "Norvella/Model/QRNIssue.h"
#include "Norvella/Model/QRNLogObject.h"
#include "Norvella/Model/QRNRecordStamp.h"
#include "Norvella/Model/QRNScreenshot.h"
#include "Norvella/Model/QRNScreenshotAttachment.h"
#include "Norvella/Utility/Categories/NSObject+QRNJSONAdditions.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/KeyedArchiver.h"
#include "Platform/Foundation/Thread.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <thread>

namespace qrn {
namespace {

using base::Value;

// The whole text has to match: exactly 32 lower-case hex digits. A UUID with its dashes fails.
bool isHexId(const std::string& text) { return std::regex_match(text, std::regex("[0-9a-f]{32}")); }

// The frame's four numbers all differ, so a mixed-up origin or size shows. The overlay is the one
// name that callers vary, because an attachment may lack it.
std::shared_ptr<QRNScreenshotAttachment> attachment(std::optional<std::string> overlay = "s_overlay") {
    return std::make_shared<QRNScreenshotAttachment>("/tmp/x", "s", overlay, QRNRect{{1, 2}, {3, 4}}, "s_thumbnail",
                                                     "s_merged", "s", QRNSize{640, 1136});
}

// The JSON form and weight of every record kind, key for key.
TEST(QRNRecords, JSONFormsAndWeights) {
    auto info = std::make_shared<QRNDebugInfo>("\tframe\n", "-[A b]", "A.m", 42, "<Thread>{number = 1, name = main}");
    const Value infoForm = {{"stacktrace", "\tframe\n"},
                            {"function", "-[A b]"},
                            {"file", "A.m"},
                            {"line", "42"},
                            {"thread-name", "<Thread>{number = 1, name = main}"}};
    // Has an empty attachment list, so its form must carry neither an issue id nor a count. The
    // rating is set after creation and still has to appear.
    auto withRating = std::make_shared<QRNIssue>(nullptr, "good", QRNIssueTypeFeedback, QRNIssue::Attachments{}, 5.0);
    withRating->setRating(4);
    // Made outside the table because the expected data contains the issue's own id, which is not
    // known until the issue exists.
    auto twoAttachments = std::make_shared<QRNIssue>(info, std::nullopt, QRNIssueTypeProblem,
                                                     QRNIssue::Attachments{attachment(), attachment()}, 7.5);

    // Missing values are handled in two ways: a missing message is written as an empty text, while
    // a missing tag or missing debug information leaves its key out. Values outside the
    // enumerations have fallbacks as well: type 7 is written as DEBUG, and level 3 as FATAL but
    // with weight 1, not the 5 of a real fatal line. All issues weigh 51, whatever their type.
    struct Case {
        const char* name;
        std::shared_ptr<QRNDataObject> record;
        double weight;
        Value data;  // null: no "group" and no "data"
    } cases[] = {
        {"bare data object", std::make_shared<QRNDataObject>(1.5), 0, nullptr},
        {"verbose line without anything",
         std::make_shared<QRNLogObject>(QRNInternalLogLevelVerbose, QRNLogTypeDebug, std::nullopt, std::nullopt,
                                        nullptr),
         1,
         {{"type", "DEBUG"}, {"level", "VERBOSE"}, {"message", ""}}},
        {"info line with tag and debug info",
         std::make_shared<QRNLogObject>(QRNInternalLogLevelInfo, QRNLogTypeDebug, "hello", "net", info),
         2,
         {{"type", "DEBUG"}, {"level", "INFO"}, {"message", "hello"}, {"debug_info", infoForm}, {"tag", "net"}}},
        {"warning method line",
         std::make_shared<QRNLogObject>(QRNInternalLogLevelWarning, QRNLogTypeMethod, "called x", "QRNThing", nullptr),
         3,
         {{"type", "METHOD"}, {"level", "WARNING"}, {"message", "called x"}, {"tag", "QRNThing"}}},
        {"error line",
         std::make_shared<QRNLogObject>(QRNInternalLogLevelError, QRNLogTypeDebug, "e", std::nullopt, nullptr),
         4,
         {{"type", "DEBUG"}, {"level", "ERROR"}, {"message", "e"}}},
        {"fatal line",
         std::make_shared<QRNLogObject>(QRNInternalLogLevelFatal, static_cast<QRNLogType>(7), "f", std::nullopt,
                                        nullptr),
         5,
         {{"type", "DEBUG"}, {"level", "FATAL"}, {"message", "f"}}},
        {"unlisted level 3",
         std::make_shared<QRNLogObject>(static_cast<QRNInternalLogLevel>(3), QRNLogTypeDebug, "u", std::nullopt,
                                        nullptr),
         1,
         {{"type", "DEBUG"}, {"level", "FATAL"}, {"message", "u"}}},
        {"crash without attachments",
         std::make_shared<QRNIssue>(info, "boom", QRNIssueTypeCrash, nullptr, 2.0),
         51,
         {{"debug_info", infoForm}, {"message", "boom"}, {"type", "CRASH"}}},
        {"problem with two attachments",
         twoAttachments,
         51,
         {{"debug_info", infoForm},
          {"issue_id", twoAttachments->issueId()},
          {"num_attachments", 2},
          {"message", ""},
          {"type", "PROBLEM"}}},
        {"feedback with rating", withRating, 51, {{"message", "good"}, {"type", "FEEDBACK"}, {"rating", 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value form = c.record->dictionaryRepresentation();
        EXPECT_EQ(c.record->dataObjectWeight(), c.weight);
        // Must hold before the next line, since indexing a missing key would insert it and so
        // change the size checked below.
        ASSERT_TRUE(form.contains("timestamp"));
        EXPECT_TRUE(form["timestamp"].is_number_float());
        if (c.data.is_null()) {
            // The timestamp is the single key of a bare record.
            EXPECT_EQ(form.size(), 1u);
            continue;
        }
        // Timestamp, group and data. An extra key at the top level fails here even though it is
        // not named.
        EXPECT_EQ(form.size(), 3u);
        std::string group = std::dynamic_pointer_cast<QRNIssue>(c.record) ? "ISSUE" : "LOG";
        EXPECT_EQ(form["group"], group);
        // Keys compared as sets: their order carries no meaning.
        EXPECT_EQ(nlohmann::json(form["data"]), nlohmann::json(c.data));
    }
}

// A log line's JSON written straight from the record is the very text of its dictionary form's dump.
TEST(QRNRecords, LogLineJSONIsTheBytesOfItsDictionaryForm) {
    const std::string controls = "a\x01\x08\x09\x0A\x0B\x0C\x0D\x1F\x7F z";
    auto stack = std::make_shared<QRNDebugInfo>("\t0   app 0x0000000000401000 main + 16\n", "-[A b:]", "A.m", 42,
                                                "<Thread>{number = 1, name = main}");
    // Captured once and shared, so that several records below carry the same addresses and differ
    // just in the fields after the stack.
    const std::vector<void*> addresses = base::captureCallStack();
    auto symbolised = QRNDebugInfo::infoWithStackTrace(addresses, "-[MSListViewController viewDidLoad]", 118,
                                                       "MSListViewController.m");
    // Stacks written one after the other: the same addresses again, then others, then the first.
    auto again = QRNDebugInfo::infoWithStackTrace(addresses, "-[A b:]", 1, "A.m");
    auto deeper = [] { return QRNDebugInfo::infoWithStackTrace(base::captureCallStack(), "-[A c:]", 2, "A.m"); }();
    // Leaves out the first address, so most of the stack is equal to the earlier one but not all
    // of it.
    auto shorter = QRNDebugInfo::infoWithStackTrace(std::vector<void*>(addresses.begin() + 1, addresses.end()),
                                                    "-[A d:]", 3, "A.m");
    // The fields after the stack from one call site, then with one of them changed, then with no stack.
    auto sameSite = QRNDebugInfo::infoWithStackTrace(addresses, "-[A d:]", 3, "A.m");
    auto otherLine = QRNDebugInfo::infoWithStackTrace(addresses, "-[A d:]", 4, "A.m");
    // The constructor takes the file before the line, the other way round from infoWithStackTrace,
    // and is given the thread's name instead of asking for the current one.
    auto otherThread = std::make_shared<QRNDebugInfo>(addresses, "-[A d:]", "A.m", 4, "worker");
    auto noStack = std::make_shared<QRNDebugInfo>(std::nullopt, "-[A d:]", "A.m", 4, "worker");
    // Keep the order of the cases. From the symbolised stack on, each is chosen by what was
    // written just before it: the same stack again, another one, the first once more, then equal
    // fields behind a different stack, one field changed, and no stack at all. Sorted differently,
    // the table would still pass but would no longer show that nothing of the previous record
    // leaks into the next.
    struct Case {
        const char* name;
        QRNInternalLogLevel level;
        QRNLogType type;
        std::optional<std::string> message;
        std::optional<std::string> tag;
        std::shared_ptr<QRNDebugInfo> debugInfo;
    } cases[] = {
        {"plain verbose line", QRNInternalLogLevelVerbose, QRNLogTypeDebug, "Fetched 6 feeds", std::nullopt, nullptr},
        {"no message", QRNInternalLogLevelVerbose, QRNLogTypeDebug, std::nullopt, std::nullopt, nullptr},
        {"empty message and tag", QRNInternalLogLevelWarning, QRNLogTypeMethod, "", "", nullptr},
        {"non-ASCII", QRNInternalLogLevelError, QRNLogTypeDebug,
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80",
         "\xC3\xA9t\xC3\xA9", nullptr},
        {"control characters", QRNInternalLogLevelInfo, QRNLogTypeDebug, controls, controls, stack},
        {"quotes, backslashes, slashes", QRNInternalLogLevelFatal, QRNLogTypeDebug, "say \"hi\" \\ C:\\x / </tag>",
         "{\"json\":[1]}", nullptr},
        {"unlisted level and type", static_cast<QRNInternalLogLevel>(3), static_cast<QRNLogType>(7), "u", std::nullopt,
         nullptr},
        {"debug info without anything", QRNInternalLogLevelInfo, QRNLogTypeDebug, "m", std::nullopt,
         std::make_shared<QRNDebugInfo>(std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt)},
        {"symbolised stack", QRNInternalLogLevelInfo, QRNLogTypeDebug, "m", "net", symbolised},
        {"the same stack again", QRNInternalLogLevelInfo, QRNLogTypeDebug, "m", std::nullopt, again},
        {"a deeper stack", QRNInternalLogLevelInfo, QRNLogTypeDebug, "m", std::nullopt, deeper},
        {"a stack one frame short", QRNInternalLogLevelInfo, QRNLogTypeDebug, "m", std::nullopt, shorter},
        {"the first stack once more", QRNInternalLogLevelInfo, QRNLogTypeDebug, "m", std::nullopt, symbolised},
        {"a shorter stack's call site again", QRNInternalLogLevelInfo, QRNLogTypeDebug, "m", std::nullopt, shorter},
        {"its fields with another stack", QRNInternalLogLevelInfo, QRNLogTypeDebug, "m", std::nullopt, sameSite},
        {"the same call site again", QRNInternalLogLevelInfo, QRNLogTypeDebug, "m", std::nullopt, sameSite},
        {"another line", QRNInternalLogLevelInfo, QRNLogTypeDebug, "m", std::nullopt, otherLine},
        {"another thread", QRNInternalLogLevelInfo, QRNLogTypeDebug, "m", std::nullopt, otherThread},
        {"those fields without a stack", QRNInternalLogLevelInfo, QRNLogTypeDebug, "m", std::nullopt, noStack},
        {"and with one again", QRNInternalLogLevelInfo, QRNLogTypeDebug, "m", std::nullopt, otherThread},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QRNLogObject record(c.level, c.type, c.message, c.tag, c.debugInfo);
        auto tree = qrn_JSONString(record.dictionaryRepresentation());
        ASSERT_TRUE(tree);
        // Starts with text in it because the direct form has to append: what the caller already
        // wrote must still be there afterwards.
        std::string direct = "prefix";
        ASSERT_TRUE(record.appendJSONRepresentation(direct));
        EXPECT_EQ(direct, "prefix" + *tree);
    }

    // Records one after another on one thread at the same time, then at others, then the first again.
    for (double clock : {1765000000.123456, 1765000000.123456, 1765000000.123457, 99.5, 1765000000.123456}) {
        SCOPED_TRACE(clock);
        // Installed before the record is made, so that the record's timestamp is the loop's value.
        base::setNowProvider([clock] { return clock; });
        QRNLogObject record(QRNInternalLogLevelVerbose, QRNLogTypeDebug, "m", std::nullopt, nullptr);
        auto tree = qrn_JSONString(record.dictionaryRepresentation());
        ASSERT_TRUE(tree);
        std::string direct;
        ASSERT_TRUE(record.appendJSONRepresentation(direct));
        EXPECT_EQ(direct, *tree);
    }
    // The fixed clock must not stay behind for the checks and tests that follow.
    base::setNowProvider(nullptr);

    // Text that is not UTF-8 is kept, each ill-formed sequence as U+FFFD, the same either way.
    for (const char* broken : {"\xC3",
                               "a\xFF"
                               "b",
                               "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80"}) {
        // The five texts are ill-formed in different ways: a lead byte with nothing after it, a
        // byte that UTF-8 does not use, an encoded surrogate, an overlong slash, and a code point
        // above U+10FFFF. The second is split into two literals because "b" would otherwise be
        // read as part of the hex escape.
        SCOPED_TRACE(broken);
        QRNLogObject record(QRNInternalLogLevelInfo, QRNLogTypeDebug, "ok", broken, nullptr);
        auto tree = qrn_JSONString(record.dictionaryRepresentation());
        ASSERT_TRUE(tree);
        // These three bytes are U+FFFD in UTF-8. Checking for them makes sure that the two routes
        // do not agree merely by both dropping the text.
        EXPECT_NE(tree->find("\xEF\xBF\xBD"), std::string::npos) << *tree;
        std::string direct = "prefix";
        ASSERT_TRUE(record.appendJSONRepresentation(direct));
        EXPECT_EQ(direct, "prefix" + *tree);
        // In a debug information's field, written twice: the second time from the text kept.
        auto debugInfo = QRNDebugInfo::infoWithStackTrace(addresses, "-[A b:]", 1, broken);
        QRNLogObject located(QRNInternalLogLevelInfo, QRNLogTypeDebug, "ok", std::nullopt, debugInfo);
        // The dictionary's text is taken first and serves both rounds, so the second writing is
        // held to the same bytes as the first.
        auto locatedTree = qrn_JSONString(located.dictionaryRepresentation());
        ASSERT_TRUE(locatedTree);
        for (int time = 0; time < 2; ++time) {
            std::string again;
            ASSERT_TRUE(located.appendJSONRepresentation(again));
            EXPECT_EQ(again, *locatedTree);
        }
    }
}

TEST(QRNRecords, LogLevelNames) {
    // The listed levels are 0, 2, 4, 8 and 16, with weights 1 to 5. Other numbers share the name
    // FATAL but get the lowest weight, so name and weight have to be checked separately: 16 gives
    // FATAL and 5, while 3 gives FATAL and 1.
    struct Case {
        int level;
        const char* name;
        double weight;
    } cases[] = {{0, "VERBOSE", 1}, {2, "INFO", 2},  {4, "WARNING", 3}, {8, "ERROR", 4}, {16, "FATAL", 5},
                 {1, "FATAL", 1},   {3, "FATAL", 1}, {32, "FATAL", 1},  {-1, "FATAL", 1}};
    for (const auto& c : cases) {
        auto level = static_cast<QRNInternalLogLevel>(c.level);
        EXPECT_EQ(QRNLogObject::stringFromQRNInternalLogLevel(level), c.name) << c.level;
        QRNLogObject record(level, QRNLogTypeDebug, "m", std::nullopt, nullptr);
        EXPECT_EQ(record.dataObjectWeight(), c.weight) << c.level;
    }

    // Parsing is exact and case-sensitive. Whatever is not one of the names, the empty and the
    // missing text included, becomes FATAL: "info" does not give the info level.
    struct Parse {
        std::optional<std::string> text;
        QRNInternalLogLevel level;
    } parses[] = {{"ERROR", QRNInternalLogLevelError},     {"WARNING", QRNInternalLogLevelWarning},
                  {"INFO", QRNInternalLogLevelInfo},       {"VERBOSE", QRNInternalLogLevelVerbose},
                  {"FATAL", QRNInternalLogLevelFatal},     {"fatal", QRNInternalLogLevelFatal},
                  {"info", QRNInternalLogLevelFatal},      {"", QRNInternalLogLevelFatal},
                  {std::nullopt, QRNInternalLogLevelFatal}};
    for (const auto& p : parses)
        EXPECT_EQ(QRNLogObject::qrnInternalLogLevelFromString(p.text), p.level) << p.text.value_or("(none)");
}

TEST(QRNRecords, TimestampsAreMicrosecondTextValues) {
    QRNLogObject record(QRNInternalLogLevelInfo, QRNLogTypeDebug, "m", std::nullopt, nullptr);
    double t = record.timestamp();
    // Large enough to tell seconds since 1970 from seconds since 2001, which are about 978 million
    // fewer.
    EXPECT_GT(t, 1.6e9);
    char text[64];
    std::snprintf(text, sizeof text, "%f", t);
    // Printing with six decimals and reading back must give the identical double, so the record
    // holds the rounded value already and its JSON text loses nothing.
    EXPECT_EQ(std::strtod(text, nullptr), t) << text;

    // Clocks that give more than microseconds, halves of one and the system clock's whole ones.
    for (double clock : {1.0000005, 1.0000015, 1234.56789012, 1.7e9 + 0.1234565, 1765000000.123456, 2.5e-7, -1.5e-6,
                         4.2e9 + 0.3, 1e12 + 0.0000004}) {
        base::setNowProvider([clock] { return clock; });
        std::snprintf(text, sizeof text, "%f", clock);
        // The expected value takes the way through the text. For example, 1234.56789012 prints as
        // 1234.567890 and so becomes 1234.56789, and 2.5e-7 prints as 0.000000 and becomes 0.
        // Rounding by multiplying and dividing could differ from this in the halves, which is why
        // such clocks are in the list.
        EXPECT_EQ(QRNDataObject().timestamp(), std::strtod(text, nullptr)) << text;
    }
    base::setNowProvider(nullptr);

    auto issue = std::make_shared<QRNIssue>(nullptr, "m", QRNIssueTypeCrash, nullptr, 1234.5);
    // A time given by the caller is kept. Both values used here are exact in binary, so plain
    // equality is enough.
    EXPECT_EQ(issue->dictionaryRepresentation()["timestamp"], 1234.5);
    EXPECT_EQ(QRNDataObject(99.25).timestamp(), 99.25);
}

TEST(QRNRecords, IssueIdsAreDistinctHexDigests) {
    // Message, type and time are the same for both issues, so the id has to depend on something
    // more than these.
    auto a = std::make_shared<QRNIssue>(nullptr, "same", QRNIssueTypeProblem, nullptr, 1.0);
    auto b = std::make_shared<QRNIssue>(nullptr, "same", QRNIssueTypeProblem, nullptr, 1.0);
    EXPECT_TRUE(isHexId(a->issueId()));
    EXPECT_TRUE(isHexId(b->issueId()));
    EXPECT_NE(a->issueId(), b->issueId());
    EXPECT_EQ(a->attachments().size(), 0u);

    // On a clock that stands still, a screenshot made at a freed one's address is still new.
    base::VirtualClock clock;
    // The text is the same and the clock does not move, so neither of them can be what makes the
    // two results differ.
    EXPECT_NE(QRNRecordIdentifier("QRNScreenshot 0x1000"), QRNRecordIdentifier("QRNScreenshot 0x1000"));

    // A single attachment may be passed in place of a list and counts as a list of one; a null
    // one, as in the issues above, gives an empty list.
    auto one = std::make_shared<QRNIssue>(nullptr, "m", QRNIssueTypeProblem, attachment());
    ASSERT_EQ(one->attachments().size(), 1u);
    EXPECT_EQ(one->dictionaryRepresentation()["data"]["num_attachments"], 1);
}

TEST(QRNRecords, IllegalIssueTypeRaises) {
    EXPECT_EQ(QRNIssue::stringOfIssueType(QRNIssueTypeFeedback), "FEEDBACK");
    try {
        QRNIssue::stringOfIssueType(static_cast<QRNIssueType>(3));
        // Reached only when the call above returns, so an illegal type that is quietly accepted
        // fails the test.
        FAIL() << "no exception";
    } catch (const base::Exception& e) {
        EXPECT_EQ(e.name(), "Illegal issue type");
        // Name and reason are compared word for word, and the number in the reason is the value
        // that was passed in.
        EXPECT_EQ(e.reason(), "Request issue type with id #3 does not exists");
    }
    // The id is made from the description, which names the type: creating such an issue raises.
    EXPECT_THROW(QRNIssue(nullptr, "m", static_cast<QRNIssueType>(-1), nullptr), base::Exception);
}

TEST(QRNRecords, DescriptionShowsWeightAndDictionary) {
    QRNLogObject record(QRNInternalLogLevelError, QRNLogTypeDebug, "disk full", std::nullopt, nullptr);
    std::string text = record.description();
    // Searching backwards from position 0 can match at the very start alone, so this tests for a
    // prefix. The address that follows differs from run to run and is left out.
    EXPECT_EQ(text.rfind("<QRNLogObject: 0x", 0), 0u) << text;
    EXPECT_NE(text.find("> <weight 4> \n"), std::string::npos) << text;
    EXPECT_NE(text.find("disk full"), std::string::npos) << text;
}

TEST(QRNDebugInfo, LineAndStackForms) {
    EXPECT_FALSE(QRNDebugInfo(std::nullopt, "m", "f", 0, std::nullopt).dictionaryRepresentation().contains("line"));
    EXPECT_EQ(QRNDebugInfo(std::nullopt, "m", "f", -1, std::nullopt).dictionaryRepresentation()["line"], "-1");
    // Made from a ready text, the information holds the stack alone: no thread name is added,
    // unlike in the form made from addresses below.
    EXPECT_EQ(Value(QRNDebugInfo::infoWithStackTrace(std::optional<std::string>("s"))->dictionaryRepresentation()),
              Value({{"stacktrace", "s"}}));

    auto empty = QRNDebugInfo::infoWithStackTrace(std::vector<void*>{}, std::nullopt, 0, std::nullopt);
    Value form = empty->dictionaryRepresentation();
    // An empty address list still gives the key, with an empty text. It is not the same as having
    // no stack.
    EXPECT_EQ(form["stacktrace"], "");
    EXPECT_EQ(form["thread-name"], base::Thread::current()->description());
    EXPECT_FALSE(form.contains("function"));
    EXPECT_FALSE(form.contains("file"));
}

TEST(QRNDebugInfo, AddressesAreSymbolisedOneFramePerLine) {
    auto addresses = base::captureCallStack();
    ASSERT_FALSE(addresses.empty());
    auto info = QRNDebugInfo::infoWithStackTrace(addresses, "test", 7, "QRNRecords_test.cpp");
    // The same addresses are symbolised independently of the record, so the test holds on any
    // machine, whatever the frames are called.
    auto expected = base::symbolicateCallStack(addresses);
    std::string stack = info->stackTrace().value_or("");
    size_t at = 0;
    for (const auto& frame : expected) {
        std::string line = "\t" + frame + "\n";
        // Compared piece by piece from the running position. Stopping at the first mismatch
        // matters, because the position would be wrong for all frames after it.
        ASSERT_EQ(stack.compare(at, line.size(), line), 0) << stack;
        at += line.size();
    }
    // The frames must fill the text completely, with nothing left over after the last line break.
    EXPECT_EQ(at, stack.size());
    EXPECT_EQ(info->lineNumber(), "7");
}

// Records from call sites in turn, more of them than a thread keeps, each with its own fields.
TEST(QRNDebugInfo, EachRecordKeepsItsOwnCallSite) {
    // Neighbouring sites mostly differ in one field, so a field carried over from the previous
    // record is noticed. Two sites come back at the end, after others have been used in between.
    // Empty texts and missing ones are separate cases and have to stay apart.
    struct Site {
        std::optional<std::string> method;
        long line;
        std::optional<std::string> fileName;
    } sites[] = {
        {"-[A b:]", 1, "A.m"}, {"-[A b:]", 1, "A.m"},        {"-[A b:]", 2, "A.m"},           {"-[A c:]", 2, "A.m"},
        {"-[A c:]", 2, "B.m"}, {"-[A c:]", 2, std::nullopt}, {std::nullopt, 2, std::nullopt}, {"", 0, ""},
        {"-[A b:]", 1, "A.m"}, {"-[A c:]", 2, "B.m"}};
    for (const auto& site : sites) {
        SCOPED_TRACE(site.method.value_or("none") + " " + std::to_string(site.line));
        auto info = QRNDebugInfo::infoWithStackTrace({}, site.method, site.line, site.fileName);
        EXPECT_EQ(info->method(), site.method);
        EXPECT_EQ(info->fileName(), site.fileName);
        // The expected text follows the same rule for 0 as above: no line instead of "0".
        EXPECT_EQ(info->lineNumber(), site.line ? std::optional(std::to_string(site.line)) : std::nullopt);
    }
}

TEST(QRNDebugInfo, ThreadNameIsTheLoggingThreads) {
    std::string onMain = QRNDebugInfo::infoWithStackTrace({}, std::nullopt, 0, std::nullopt)->threadName().value_or("");
    std::string onOther, renamed;
    // Joined at once, so the two texts captured by reference are complete before they are read.
    std::thread([&] {
        onOther = QRNDebugInfo::infoWithStackTrace({}, std::nullopt, 0, std::nullopt)->threadName().value_or("");
        // Renames the thread after it has already made a record, so a name remembered from that
        // first record would be caught by the check below.
        base::Thread::current()->setName("uploads");
        renamed = QRNDebugInfo::infoWithStackTrace({}, std::nullopt, 0, std::nullopt)->threadName().value_or("");
    }).join();
    EXPECT_FALSE(onOther.empty());
    EXPECT_NE(onMain, onOther);
    // A thread's new name shows in its next record.
    EXPECT_NE(renamed.find("name = uploads}"), std::string::npos) << renamed;
}

TEST(QRNScreenshotAttachment, FilesInOrderSkippingMissingNames) {
    // The order is image, thumbnail, merged image and overlay, although the constructor takes the
    // overlay first. Without an overlay the list just gets shorter; no empty name is left in its
    // place.
    EXPECT_EQ(attachment()->files(), (std::vector<std::string>{"s", "s_thumbnail", "s_merged", "s_overlay"}));
    EXPECT_EQ(attachment(std::nullopt)->files(), (std::vector<std::string>{"s", "s_thumbnail", "s_merged"}));
    // The plain attachment knows its directory but names no files.
    EXPECT_TRUE(QRNAttachment("/tmp").files().empty());
}

TEST(QRNScreenshotAttachment, ArchiveRoundTrip) {
    // Has to come before the unarchiving, which must find the attachment's class from what the
    // archive says.
    QRNRegisterAttachmentArchiveClasses();
    auto original = attachment();
    auto bytes = base::KeyedArchiver::archivedDataWithRootObject(original);
    ASSERT_TRUE(bytes);
    // The archive is itself a JSON document, and the file names can be found in it as plain text.
    auto document = base::parseJSON(*bytes);
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->dump().find("s_merged") == std::string::npos);

    // The unarchiver returns a general object, so the cast also checks that the right class came
    // back.
    auto copy =
        std::dynamic_pointer_cast<QRNScreenshotAttachment>(base::KeyedUnarchiver::unarchiveObjectWithData(*bytes));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->baseDirectory(), "/tmp/x");
    EXPECT_EQ(copy->files(), original->files());
    EXPECT_EQ(copy->screenshotId(), "s");
    // One number from each half of the frame is enough to see a swap, as the four were chosen to
    // differ.
    EXPECT_EQ(copy->overlayFrame().origin.x, 1);
    EXPECT_EQ(copy->overlayFrame().size.height, 4);
    EXPECT_EQ(copy->screenshotSize().width, 640);
    EXPECT_EQ(copy->screenshotSize().height, 1136);
}

TEST(QRNScreenshot, IdIsMadeUnlessGiven) {
    auto image = imagetest::solid(2, 2, {1, 0, 0});
    // Both screenshots share one image and one rectangle, so the different ids cannot come from
    // the content.
    auto made = QRNScreenshot::screenshotWithImage(image, nullptr, QRNRect{});
    auto other = QRNScreenshot::screenshotWithImage(image, nullptr, QRNRect{});
    EXPECT_TRUE(isHexId(made->screenshotId()));
    EXPECT_NE(made->screenshotId(), other->screenshotId());
    // A given id is used as it is, without being turned into a digest.
    EXPECT_EQ(QRNScreenshot::screenshotWithImage(image, image, QRNRect{}, "given")->screenshotId(), "given");
}

TEST(QRNScreenshot, ThumbnailIsHalfTheBaseInPointsWithTheSketchOverTheWhole) {
    // A 640 x 1136-point base at scale 2, red; the sketch is clear but for a blue bottom-right quarter,
    // although its bounding rectangle names only a corner.
    auto base = imagetest::solid(1280, 2272, {1, 0, 0}, 2.0);
    // The sketch is far smaller than the base, so covering it requires scaling. Its bottom-right
    // quarter begins at half its width and height, 32 and 57.
    auto sketch = imagetest::drawn(64, 114, 1.0, [](int x, int y) {
        return x >= 32 && y >= 57 ? gfx::Color{0, 0, 1} : gfx::Color{0, 0, 0, 0};
    });
    // The rectangle covers 10 x 10 points in the top-left corner. If the sketch were drawn into
    // it, the blue would not reach the point checked below.
    auto screenshot = QRNScreenshot::screenshotWithImage(base, sketch, QRNRect{{0, 0}, {10, 10}});
    screenshot->generateThumbnail();
    auto thumbnail = screenshot->thumbnailImage();
    ASSERT_TRUE(thumbnail);
    // Counted from points, not pixels: 1280 pixels at scale 2 are 640 points, and half of that is
    // 320. Likewise 2272 gives 1136 and then 568.
    EXPECT_EQ(thumbnail->pixelWidth(), 320);
    EXPECT_EQ(thumbnail->pixelHeight(), 568);
    EXPECT_EQ(thumbnail->scale(), 1.0);
    // This point falls at about 16, 28 in the sketch, which is clear there, so the base's red must
    // show through. The next one, 240, 420, falls at about 48, 84 and lies in the blue quarter.
    EXPECT_TRUE(imagetest::near(thumbnail->colorAt(80, 140), {1, 0, 0}));
    EXPECT_TRUE(imagetest::near(thumbnail->colorAt(240, 420), {0, 0, 1})) << "the sketch is stretched over the whole";

    // Without a sketch it is the base alone; without a base there is none.
    auto plain = QRNScreenshot::screenshotWithImage(base, nullptr, QRNRect{});
    plain->generateThumbnail();
    ASSERT_TRUE(plain->thumbnailImage());
    // The same point that was blue with the sketch, so red here shows that the blue came from the
    // sketch.
    EXPECT_TRUE(imagetest::near(plain->thumbnailImage()->colorAt(240, 420), {1, 0, 0}));
    auto empty = QRNScreenshot::screenshotWithImage(nullptr, sketch, QRNRect{});
    empty->generateThumbnail();
    // Generating without a base must not fail, and a sketch alone does not make a thumbnail.
    EXPECT_EQ(empty->thumbnailImage(), nullptr);
}

}  // namespace
}  // namespace qrn
