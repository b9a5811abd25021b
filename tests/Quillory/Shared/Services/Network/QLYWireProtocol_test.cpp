// The older edition's requests as built, byte for byte, and its answers as read, without any
// exchange: JSON bodies sent as "text/json", the multipart upload, the login's credentials, the
// packet, identify and login bodies, the answer table and the session descriptor.

#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/URLResponse.h"
#include "Quillory/Shared/Model/QLYSessionDescriptor.h"
#include "Quillory/Shared/Model/QLYSettings.h"
#include "Quillory/Shared/Services/Network/QLYMAPIResponse.h"
#include "Quillory/Shared/Services/Network/QLYRequests.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using base::Value;
using namespace qly;

// Builds requests in memory and reads back their headers and bodies, then feeds hand-made answers
// to the response and session types, so the wire format is pinned without a server. The fixture
// sets the host before each of its tests, and requests that carry no address of their own take
// their URL from it. The two QLYAnswers tests need no fixture, since they start from answer text
// and dictionaries. Where whole bodies are compared as text, key order and number spelling count
// as much as the values.
class QLYWireProtocolTest : public ::testing::Test {
protected:
    void SetUp() override { QLYHost::setHostUrl("https://127.0.0.1:4430"); }
    // The host is static and outlives a test, so it has to be put back here; the credentials test
    // alone changes it five times.
    void TearDown() override { QLYHost::setHostUrl(QLYHost::ProductionServerURL); }

    // Makes the settings for a mode once and hands out the same object afterwards. The static map
    // owns it, so the returned reference stays valid after the test that asked for it, which also
    // means that a change to the object would show in later tests.
    static const QLYSettings& settings(long long mode = 0) {
        static std::map<long long, std::shared_ptr<QLYSettings>> made;
        auto& slot = made[mode];
        if (slot) return *slot;
        slot = std::make_shared<QLYSettings>();
        QLYSettings& s = *slot;
        s.setApplicationId(std::string("app-key-1234"));
        s.setApplicationVersionName(std::string("2.1"));
        s.setApplicationVersionCode(std::string("210"));
        s.setQuilloryMode(mode);
        return s;
    }
    // Returns the first field whose name matches exactly, capitals included. The marker returned
    // otherwise is what hasHeader compares with, so the two must change together.
    static std::string header(const QLYMAPIRequest& request, const std::string& name) {
        for (const auto& [field, value] : request.urlRequest()->allHTTPHeaderFields())
            if (field == name) return value;  // the spelling matters on the wire
        return "<absent>";
    }
    static bool hasHeader(const QLYMAPIRequest& request, const std::string& name) {
        return header(request, name) != "<absent>";
    }
    static std::string body(const QLYMAPIRequest& request) { return request.urlRequest()->HTTPBody().value_or(""); }
};

TEST_F(QLYWireProtocolTest, JSONRequestsGoAsTextJSONToTheHostAndPath) {
    struct Case {
        std::shared_ptr<QLYMAPIRequest> request;
        std::string url;
    };
    const auto& s = settings();
    // The plain request has to stay first, because the check after the loop looks for its {} body
    // at index 0.
    const Case cases[] = {
        {std::make_shared<QLYMAPIRequest>(), "https://127.0.0.1:4430/"},
        {std::make_shared<QLYDataPackage>("[]", std::string("k"), std::string("p"), std::nullopt, false),
         "https://127.0.0.1:4430/device/messages"},
        {std::make_shared<QLYIdentifyRequest>(s), "https://127.0.0.1:4430/device/identify"},
        {std::make_shared<QLYLoginRequest>("a@b.c", "pw", s, std::nullopt, "1.000000"),
         "https://127.0.0.1:4430/device/login"},
    };
    for (const auto& c : cases) {
        const auto& url = *c.request->urlRequest();
        EXPECT_EQ(url.URL(), c.url);
        EXPECT_EQ(url.HTTPMethod(), "POST");
        EXPECT_EQ(header(*c.request, "Content-type"), "text/json");
        EXPECT_EQ(header(*c.request, "Content-length"), std::to_string(body(*c.request).size()));
        EXPECT_FALSE(hasHeader(*c.request, "Content-Type")) << "the JSON requests spell it in lower case";
        EXPECT_FALSE(c.request->requiresSendingTimestamp());
    }
    EXPECT_EQ(body(*cases[0].request), "{}");
}

TEST_F(QLYWireProtocolTest, LoginBodyAndBasicCredentials) {
    const Value conditions = {{"battery", {{"level", 80}}}};
    // The password holds a colon, which Basic credentials allow because they are split at the
    // first one; only the user name must be free of them. An identify request sends SILENT_MODE
    // for mode 1, so this mode shows that the login does not follow the setting.
    QLYLoginRequest login("tester@example.com", "pa:ss", settings(1), conditions, "1700000000.123456");
    // The library's number goes as a JSON number and the application's as a string, and the
    // timestamp stays a string with its six decimals.
    EXPECT_EQ(
        body(login),
        R"({"library_version":{"name":"Quillory iOS Library 1.9.00","number":1900},"timestamp":"1700000000.123456",)"
        R"("mode":"QA_MODE","application_key":"app-key-1234","application_version":{"name":"2.1","number":"210"},)"
        R"("initial_condition":{"battery":{"level":80}}})")
        << "the login always says QA_MODE";
    EXPECT_EQ(header(login, "Authorization"), "Basic " + base::base64Encode("tester@example.com:pa:ss"));
    EXPECT_FALSE(login.refusalErrorMessage());

    QLYLoginRequest anonymous("anonymous@quillory.invalid", "", settings(), std::nullopt, "1.000000");
    EXPECT_EQ(header(anonymous, "Authorization"), "Basic " + base::base64Encode("anonymous@quillory.invalid:"));
}

TEST_F(QLYWireProtocolTest, CredentialsNeverGoOverPlainHTTPBeyondLoopback) {
    // https may go to another machine, while http is accepted for loopback alone, by number or by
    // name and with a port; a scheme that is neither is refused.
    struct Case {
        const char* host;
        bool sent;
    } cases[] = {{"https://qa.example", true},
                 {"http://127.0.0.1:8080", true},
                 {"http://localhost:8080", true},
                 {"http://qa.example", false},
                 {"ftp://qa.example", false}};
    for (const auto& c : cases) {
        QLYHost::setHostUrl(c.host);
        QLYLoginRequest login("tester@example.com", "secret", settings(), std::nullopt, "1.000000");
        EXPECT_EQ(hasHeader(login, "Authorization"), c.sent) << c.host;
        EXPECT_EQ(!login.refusalErrorMessage(), c.sent) << c.host;
        if (!c.sent) {
            EXPECT_EQ(login.refusalErrorMessage(), QLYConnectionErrorMessage);
        }
    }
}

TEST_F(QLYWireProtocolTest, IdentifyBodyByMode) {
    // Mode 0 goes as QA_MODE and mode 1 as SILENT_MODE; mode 2 has no name, so its key is left out
    // of the body altogether and not sent as null.
    struct Case {
        long long mode;
        std::optional<std::string> sent;
    } cases[] = {{0, "QA_MODE"}, {1, "SILENT_MODE"}, {2, std::nullopt}};
    for (const auto& c : cases) {
        QLYIdentifyRequest identify(settings(c.mode));
        Value expected = {{"library_version", {{"name", "Quillory iOS Library 1.9.00"}, {"number", 1900}}}};
        if (c.sent) expected["mode"] = *c.sent;
        expected["application_key"] = "app-key-1234";
        expected["application_version"] = {{"name", "2.1"}, {"number", "210"}};
        EXPECT_EQ(body(identify), base::toJSONString(expected)) << c.mode;
        EXPECT_FALSE(hasHeader(identify, "Authorization"));
    }
}

TEST_F(QLYWireProtocolTest, PacketBody) {
    const std::string records = R"([{"timestamp":1.5,"group":"LOG","data":{"message":"hi"}}])";
    // Among these cases only a number other than zero reaches the body as the test cycle id: none,
    // 0 and the string "7" leave the key out, while 7 goes as 7 and 1.0 keeps its decimal.
    struct Case {
        std::optional<Value> testCycleId;
        bool force;
        std::string tail;
    } cases[] = {
        {std::nullopt, false, R"("force_processing":false})"},
        {Value(0), true, R"("force_processing":true})"},
        {Value(7), false, R"("force_processing":false,"rv_test_cycle_id":7})"},
        {Value(1.0), false, R"("force_processing":false,"rv_test_cycle_id":1.0})"},
        {Value("7"), false, R"("force_processing":false})"},
    };
    for (const auto& c : cases) {
        QLYDataPackage packet(records, std::string("session-1"), std::string("1700000000.000000_qlyLogsFile.txt"),
                              c.testCycleId, c.force);
        // The records are JSON text already and go in as the value of "messages", as an array and
        // not as a quoted string, so 1.5 and the key order come through unchanged.
        EXPECT_EQ(body(packet), R"({"messages":[{"timestamp":1.5,"group":"LOG","data":{"message":"hi"}}],)"
                                R"("session_key":"session-1","packet_id":"1700000000.000000_qlyLogsFile.txt",)" +
                                    c.tail);
    }
    // A torn packet never goes without its "messages".
    for (const char* torn : {"", "[{\"timestamp\":1", "{}", "not json"}) {
        // The torn texts are an empty one, an array cut off inside a record, an object where an
        // array belongs and plain words. Each is replaced by an empty array, so the packet itself
        // still parses.
        QLYDataPackage packet(torn, std::string("s"), std::string("p"), std::nullopt, false);
        auto parsed = base::parseJSON(body(packet));
        ASSERT_TRUE(parsed) << torn;
        EXPECT_EQ((*parsed)["messages"], Value::array()) << torn;
    }
}

TEST_F(QLYWireProtocolTest, MultipartUpload) {
    // The boundary is made from the time, so the clock must be fixed before the upload is built:
    // 1700000000.5 becomes 1700000000.500000, with six decimals.
    base::VirtualClock clock(1700000000.5);
    QLYMAPIRequest upload(QLYMAPIRequest::Multipart{}, std::string("\x01\x02\x03", 3), std::nullopt,
                          "https://127.0.0.1:4430/upload/a/0");
    const std::string boundary = "QLYHTTPPostBoundary1700000000.500000";
    EXPECT_EQ(upload.urlRequest()->URL(), "https://127.0.0.1:4430/upload/a/0");
    EXPECT_EQ(upload.urlRequest()->HTTPMethod(), "POST");
    EXPECT_EQ(header(upload, "Content-Type"), "multipart/form-data; boundary=" + boundary);
    // Each boundary line in the body starts with two dashes more than the header's value, and the
    // last one ends with two as well. The image bytes sit between the blank line and the line
    // break before that closing boundary.
    const std::string expected = "--" + boundary + "\r\n" +
                                 "Content-Disposition: form-data; name=\"screenshot\"; filename=\"anImage.jpg\"\r\n"
                                 "Content-Type: image/png\r\n\r\n" +
                                 std::string("\x01\x02\x03", 3) + "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(body(upload), expected);
    EXPECT_EQ(header(upload, "Content-Length"), std::to_string(expected.size()));
    EXPECT_FALSE(hasHeader(upload, "Content-type"));

    QLYMAPIRequest named(QLYMAPIRequest::Multipart{}, "x", std::string("overlay_0_0_10_10"), "https://h/u");
    EXPECT_NE(body(named).find("name=\"overlay_0_0_10_10\""), std::string::npos);

    // A photo is fetched with a plain GET and keeps the index it was asked with. As it expects no
    // JSON, its answer is read by the rules of the "photo" rows in the table below.
    QLYUserPhotoRequest photo("https://127.0.0.1:4430/avatars/a.png", 3);
    EXPECT_EQ(photo.urlRequest()->HTTPMethod(), "GET");
    EXPECT_FALSE(photo.urlRequest()->HTTPBody());
    EXPECT_EQ(photo.index(), 3u);
    EXPECT_FALSE(photo.expectsJSONAnswer());
}

TEST(QLYAnswers, InterpretationTable) {
    struct Case {
        const char* what;
        std::optional<std::string> body;
        long status;
        bool json;
        std::optional<std::string> error;
    };
    const std::string lost = QLYConnectionErrorMessage;
    // The HTTP status is weighed before the body. No answer and the 4xx rows give the connection
    // error even when the body says OK, and the 5xx rows give INTERNAL_SERVER_ERROR. At 200 a JSON
    // answer needs an object with a string "status": OK succeeds, another string such as
    // BAD_SESSION is itself the error, and what cannot be read that way is INTERNAL_SERVER_ERROR.
    // A photo's bytes are accepted at 200 without being parsed.
    const Case cases[] = {
        {"OK", R"({"status":"OK","session_key":"k"})", 200, true, std::nullopt},
        {"server error name", R"({"status":"BAD_SESSION"})", 200, true, "BAD_SESSION"},
        {"no status", R"({"session_key":"k"})", 200, true, "INTERNAL_SERVER_ERROR"},
        {"status of another type", R"({"status":7})", 200, true, "INTERNAL_SERVER_ERROR"},
        {"5xx with OK", R"({"status":"OK"})", 503, true, "INTERNAL_SERVER_ERROR"},
        {"HTML page", "<html>500</html>", 500, true, "INTERNAL_SERVER_ERROR"},
        {"HTML page with 200", "<html>hi</html>", 200, true, "INTERNAL_SERVER_ERROR"},
        {"empty body", "", 200, true, "INTERNAL_SERVER_ERROR"},
        {"cut-off JSON", R"({"status":"OK","se)", 200, true, "INTERNAL_SERVER_ERROR"},
        {"JSON array", R"(["OK"])", 200, true, "INTERNAL_SERVER_ERROR"},
        {"404 with OK", R"({"status":"OK"})", 404, true, lost},
        {"400 page", "bad", 400, true, lost},
        {"no answer", std::nullopt, 0, true, lost},
        {"photo", "\x89PNG", 200, false, std::nullopt},
        {"photo 500", "oops", 500, false, "INTERNAL_SERVER_ERROR"},
        {"photo 404", "none", 404, false, lost},
    };
    for (const auto& c : cases) {
        // Status 0 stands for no answer at all, so no HTTP response object is passed in.
        auto headers = c.status ? std::make_shared<base::HTTPURLResponse>("https://h/", c.status) : nullptr;
        QLYMAPIResponse response(c.body, nullptr, headers, c.json);
        EXPECT_EQ(response.errorMessage(), c.error) << c.what;
        EXPECT_EQ(response.responseSuccessFull(), !c.error) << c.what;
        EXPECT_EQ(response.rawData(), c.body) << c.what;
    }
    QLYMAPIResponse ok(std::string(R"({"status":"OK"})"), nullptr,
                       std::make_shared<base::HTTPURLResponse>("https://h/", 200));
    ok.setRequestContent(std::string("{}"));
    EXPECT_EQ(ok.description(), R"([RESPONSE] error: (null), responseContent: {"status":"OK"}, requestContent: {})");
}

TEST(QLYAnswers, SessionDescriptor) {
    const auto descriptor = [](Value raw) { return QLYSessionDescriptor(raw); };
    auto full =
        descriptor({{"status", "OK"},
                    {"session_key", "s-1"},
                    {"bootstrap",
                     {{"update", {{"link", "https://qa.example/app"}, {"changelog", "Fixes"}}},
                      {"configuration", {{"logging_level", "WARNING"}, {"condition_filter", {{"screen", true}}}}}}},
                    {"rv_test_cycles", {{{"name", "Smoke"}, {"id", 3}}, {{"name", "Full"}, {"id", 4}}}}});
    EXPECT_EQ(full.sessionKey(), "s-1");
    EXPECT_EQ(full.status(), "OK");
    ASSERT_TRUE(full.updateDescriptor());
    EXPECT_EQ(full.updateDescriptor()->updateLink(), "https://qa.example/app");
    EXPECT_EQ(full.updateDescriptor()->changeLog(), "Fixes");
    EXPECT_EQ(full.conditionFilters(), (Value{{"screen", true}}));
    EXPECT_EQ(full.minimalLogLevel(), 4u);
    ASSERT_EQ(full.testCycles().size(), 2u);
    EXPECT_EQ(full.testCycles()[0]->name(), "Smoke");
    EXPECT_EQ(full.testCycles()[1]->cycleId(), Value(4));

    // The levels rise with severity: VERBOSE is 0, INFO 2, WARNING 4 in the full answer above, and
    // ERROR 8. An unknown name or a configuration without a level gives 16, higher than ERROR,
    // while the lack of the whole configuration, checked below, gives 0 instead.
    struct Level {
        Value configuration;
        unsigned expected;
    } levels[] = {{{{"logging_level", "ERROR"}}, 8},
                  {{{"logging_level", "VERBOSE"}}, 0},
                  {{{"logging_level", "INFO"}}, 2},
                  {{{"logging_level", "loud"}}, 16},
                  {Value::object(), 16}};
    for (const auto& l : levels)
        EXPECT_EQ(descriptor({{"bootstrap", {{"configuration", l.configuration}}}}).minimalLogLevel(), l.expected)
            << l.configuration;
    auto bare = descriptor({{"status", "OK"}});
    EXPECT_EQ(bare.minimalLogLevel(), 0u) << "without configuration the level stays 0";
    EXPECT_TRUE(bare.testCycles().empty());
    EXPECT_FALSE(bare.updateDescriptor());

    // The update link sends the tester to install a build: only over https (loopback http for tests).
    for (const auto& [link, offered] : std::vector<std::pair<Value, bool>>{{"http://qa.example/app", false},
                                                                           {"javascript:alert(1)", false},
                                                                           {7, false},
                                                                           {"http://127.0.0.1:8/app", true}}) {
        // A link that is refused takes the whole update with it, changelog included; that differs
        // from an update that never had a link, which is kept.
        auto d = descriptor({{"bootstrap", {{"update", {{"link", link}, {"changelog", "c"}}}}}});
        EXPECT_EQ(static_cast<bool>(d.updateDescriptor()), offered) << link;
    }
    // Without a link the update is still announced, with no address to open.
    auto linkless = descriptor({{"bootstrap", {{"update", {{"changelog", "c"}}}}}});
    ASSERT_TRUE(linkless.updateDescriptor());
    EXPECT_FALSE(linkless.updateDescriptor()->updateLink());
}

}  // namespace
