// The wire protocol's requests as built, and answers as read, without any exchange.

#include "Norvella/Services/Network/QRNDataPackage.h"
#include "Norvella/Services/Network/QRNErrorMessageProvider.h"
#include "Norvella/Services/Network/QRNErrorNames.h"
#include "Norvella/Services/Network/QRNLoginRequest.h"
#include "Norvella/Services/Network/QRNMAPIResponse.h"
#include "Norvella/Utility/Categories/NSError+QRNAdditions.h"
#include "Norvella/Utility/QRNBASE64Coder.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/URLError.h"
#include "tests/Norvella/NorvellaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using base::Value;

// The fixed values here are repeated in the expected bodies of the login and identify tests, so a
// change must be made in both places. The library number is an integer and the application's
// version code a text, and they reach the JSON as 14 and "210". The default address is https and
// loopback, so requests built from it may carry credentials.
std::shared_ptr<qrn::QRNInternalSettings> testSettings(const std::string& serverURL = "https://127.0.0.1:4430") {
    auto settings = std::make_shared<qrn::QRNInternalSettings>();
    settings->setServerURL(serverURL);
    settings->setApplicationId(std::string("app-key-1234"));
    settings->setApplicationVersionName(std::string("2.1"));
    settings->setApplicationVersionCode(std::string("210"));
    settings->setLibraryVersionName(std::string("W2R 1.4"));
    settings->setLibraryVersionNumber(14);
    settings->setRequestNorvellaMode(std::string("MARKET_MODE"));
    return settings;
}

// Reads a request's body back as JSON, so that tests compare values instead of text. The checks
// are EXPECT because an ASSERT cannot be used in a function that returns a value; after a failure
// the fallbacks let the caller go on with a null value.
Value bodyOf(const qrn::QRNMAPIRequest& request) {
    auto body = request.urlRequest()->HTTPBody();
    EXPECT_TRUE(body);
    auto parsed = base::parseJSON(body.value_or(""));
    EXPECT_TRUE(parsed) << body.value_or("");
    return parsed.value_or(Value());
}

// Looks a header up by its exact spelling. A header that is not set gives a marker text instead of
// an empty string, so an empty value and no header stay apart in the comparisons.
std::string header(const qrn::QRNMAPIRequest& request, const std::string& name) {
    for (const auto& [field, value] : request.urlRequest()->allHTTPHeaderFields()) {
        if (field == name) return value;  // the spelling matters on the wire
    }
    return "<absent>";
}

TEST(QRNWireProtocol, LoginCarriesTheApplicationTheSessionAndBasicCredentials) {
    auto settings = testSettings();
    Value conditions = {{"battery", {{"level", 80}}}};
    // The password holds a colon on purpose. Basic credentials are split at the first colon, so
    // "pa:ss" has to go into the encoded text unchanged. The timestamp is passed as text, which
    // keeps its six decimals as written.
    qrn::QRNLoginRequest login("tester@example.com", "pa:ss", settings, conditions, "1700000000.123456");

    const auto& url = *login.urlRequest();
    EXPECT_EQ(url.URL(), "https://127.0.0.1:4430/device/login");
    EXPECT_EQ(url.HTTPMethod(), "POST");
    const Value expected = {
        {"library_version", {{"name", "W2R 1.4"}, {"number", 14}}},
        {"timestamp", "1700000000.123456"},
        {"mode", "MARKET_MODE"},
        {"application_key", "app-key-1234"},
        {"application_version", {{"name", "2.1"}, {"number", "210"}}},
        {"initial_condition", conditions},
    };
    // The whole object is compared, so an extra key in the body fails here just as a lost one
    // does.
    EXPECT_EQ(bodyOf(login), expected);
    EXPECT_EQ(login.requestParameters(), expected);
    EXPECT_EQ(header(login, "Content-type"), "application/json");
    // The length is that of the body in bytes, which is what the receiver counts.
    EXPECT_EQ(header(login, "Content-length"), std::to_string(url.HTTPBody()->size()));
    EXPECT_EQ(header(login, "Authorization"), "Basic " + qrn::QRNBASE64Coder::encodeString("tester@example.com:pa:ss"));
    // Comparing the text adds what the parsed comparison above cannot see: white space and the
    // order of the keys.
    EXPECT_EQ(*url.HTTPBody(), base::toJSONString(expected)) << "compact JSON, no white space";
    EXPECT_TRUE(login.expectsJSONAnswer());
    EXPECT_FALSE(login.refusalErrorMessage());

    // Without conditions there is no "initial_condition"; an empty password still sends the colon.
    qrn::QRNLoginRequest anonymous("anonymous@norvella.invalid", "", settings, std::nullopt, "1.000000");
    // The key itself has to be left out; an "initial_condition" holding null would still count as
    // contained.
    EXPECT_FALSE(bodyOf(anonymous).contains("initial_condition"));
    EXPECT_EQ(header(anonymous, "Authorization"),
              "Basic " + qrn::QRNBASE64Coder::encodeString("anonymous@norvella.invalid:"));
}

TEST(QRNWireProtocol, IdentifyIsTheLoginWithoutTimestampOrCredentials) {
    auto settings = testSettings();
    qrn::QRNIdentifyRequest identify(settings);
    EXPECT_EQ(identify.urlRequest()->URL(), "https://127.0.0.1:4430/device/identify");
    Value body = bodyOf(identify);
    // The exact comparison is what proves that neither "timestamp" nor "initial_condition" is in
    // the body: either one would make the objects unequal.
    EXPECT_EQ(body, (Value{{"library_version", {{"name", "W2R 1.4"}, {"number", 14}}},
                           {"mode", "MARKET_MODE"},
                           {"application_key", "app-key-1234"},
                           {"application_version", {{"name", "2.1"}, {"number", "210"}}}}));
    // The address in these settings would allow credentials, as the login test shows with the same
    // one, so their absence comes from the kind of request and not from the address.
    EXPECT_EQ(header(identify, "Authorization"), "<absent>");
    qrn::QRNIdentifyRequest withConditions(settings, Value{{"os", "7.1"}});
    EXPECT_EQ(bodyOf(withConditions)["initial_condition"], (Value{{"os", "7.1"}}));
}

TEST(QRNWireProtocol, TheURLIsTheHostFollowedByThePath) {
    struct Case {
        std::string server;
        std::string url;
    };
    // The address and the path are joined as plain text. A path in the address is kept, and a
    // slash at its end is not merged with the one that starts "/device/login", which gives the
    // double slash of the second case.
    for (const Case& c : {Case{"https://qa.example.test", "https://qa.example.test/device/login"},
                          Case{"https://qa.example.test/", "https://qa.example.test//device/login"},
                          Case{"https://qa.example.test/api", "https://qa.example.test/api/device/login"}}) {
        qrn::QRNLoginRequest login("a@b.c", "p", testSettings(c.server), std::nullopt, "1.0");
        EXPECT_EQ(login.urlRequest()->URL(), c.url) << c.server;
    }
    // A request built from parameters and an address alone adds no path of its own, but its URL
    // still gets the joining slash at the end.
    qrn::QRNMAPIRequest plain(Value{{"email", "a@b.c"}}, std::string("https://qa.example.test/device/reset"));
    EXPECT_EQ(plain.urlRequest()->URL(), "https://qa.example.test/device/reset/");
    EXPECT_EQ(bodyOf(plain), (Value{{"email", "a@b.c"}}));

    // Parameters that are no JSON leave the body out and say so in the length.
    qrn::QRNMAPIRequest unwritable(Value{{"ratio", std::nan("")}}, std::string("https://qa.example.test"));
    EXPECT_FALSE(unwritable.urlRequest()->HTTPBody());
    EXPECT_EQ(header(unwritable, "Content-length"), "0");
}

TEST(QRNWireProtocol, CredentialsTravelOnlyOverHttpsOrToLoopback) {
    struct Case {
        std::string server;
        bool sendsCredentials;
    };
    for (const Case& c :
         {Case{"https://qa.example.test", true}, Case{"http://127.0.0.1:8080", true},
          Case{"http://localhost:8080", true}, Case{"http://[::1]:8080", true}, Case{"http://qa.example.test", false},
          Case{"http://10.0.0.8", false}, Case{"qa.example.test", false}, Case{"", false}}) {
        qrn::QRNLoginRequest login("a@b.c", "secret", testSettings(c.server), std::nullopt, "1.0");
        // Two things have to agree for each address: the header is left out exactly when the
        // request reports a refusal. A request that merely dropped its credentials would fail in
        // the branch below.
        EXPECT_EQ(header(login, "Authorization") != "<absent>", c.sendsCredentials) << c.server;
        if (c.sendsCredentials) {
            EXPECT_FALSE(login.refusalErrorMessage()) << c.server;
        } else {
            // This is the same name a response gives for a 4xx answer or a timeout, so a refusal
            // on the device looks to the caller like an address that does not work.
            EXPECT_EQ(login.refusalErrorMessage(), "BAD_ADDRESS") << c.server;
        }
    }
}

// Every request that carries a key (the session's in a packet, the application's in the identify,
// an earlier run's packet sent to whatever the current settings name) goes over https or to
// loopback only; to any other address it is refused on the device, and nothing is sent.
TEST(QRNWireProtocol, KeysTravelOnlyOverHttpsOrToLoopback) {
    // Each entry holds a function instead of a finished request, because the address is fixed when
    // a request is built and each one has to be built anew for every server.
    struct Request {
        const char* label;
        std::function<std::shared_ptr<qrn::QRNMAPIRequest>(const std::string& server)> make;
    } requests[] = {
        {"an earlier run's packet",
         [](const std::string& server) {
             // Key and packet name come from the earlier run, while the address is taken from the
             // settings of now. The address rule therefore has to be applied to the address handed
             // in, whatever the key's origin.
             return std::make_shared<qrn::QRNDataPackage>("[{\"n\":1}]", std::string("key-of-an-earlier-run"),
                                                          std::string("1600000000.000001_qrnLogsFile.txt"), Value(0),
                                                          testSettings(server)->serverURL());
         }},
        {"the identify",
         [](const std::string& server) {
             return std::make_shared<qrn::QRNIdentifyRequest>(testSettings(server), Value{{"battery", 50}});
         }},
    };
    // Here "sent" means that the request does not refuse itself; the test performs no exchange.
    struct Server {
        std::string url;
        bool sent;
    } servers[] = {{"https://qa.example.test", true}, {"http://127.0.0.1:8080", true}, {"http://[::1]:8080", true},
                   {"http://qa.example.test", false}, {"http://10.0.0.8", false},      {"qa.example.test", false}};
    for (const auto& request : requests) {
        for (const auto& server : servers) {
            SCOPED_TRACE(std::string(request.label) + " to " + server.url);
            auto made = request.make(server.url);
            if (server.sent)
                EXPECT_FALSE(made->refusalErrorMessage());
            else
                EXPECT_EQ(made->refusalErrorMessage().value_or("(sent)"), "BAD_ADDRESS");
        }
    }
}

TEST(QRNWireProtocol, LogPacketsCarryTheRecordsKeyNameAndTestCycle) {
    const std::string text = R"([{"type":"LOG","data":{"message":"one"}},{"type":"LOG","data":{"message":"two"}}])";
    qrn::QRNDataPackage packet(text, std::string("key-1"), std::string("1700000000.000001"), Value(3),
                               std::string("https://127.0.0.1:4430"));
    EXPECT_EQ(packet.urlRequest()->URL(), "https://127.0.0.1:4430/device/messages");
    // The records are handed over as text but must arrive as a JSON array, not as one quoted
    // string.
    EXPECT_EQ(bodyOf(packet), (Value{{"messages", *base::parseJSON(text)},
                                     {"session_key", "key-1"},
                                     {"packet_id", "1700000000.000001"},
                                     {"rv_test_cycle_id", 3}}));

    struct Case {
        std::optional<Value> testCycle;
        bool sent;
    };
    // The test cycle is sent for a number of at least 1. Zero, a negative number, no value and the
    // text "7" all leave the key out, so a text is not converted to a number.
    for (const Case& c : {Case{Value(1), true}, Case{Value(0), false}, Case{Value(-4), false},
                          Case{std::nullopt, false}, Case{Value("7"), false}}) {
        qrn::QRNDataPackage p("[]", std::string("k"), std::string("p"), c.testCycle, std::string("https://h"));
        EXPECT_EQ(bodyOf(p).contains("rv_test_cycle_id"), c.sent) << (c.testCycle ? c.testCycle->dump() : "none");
    }
    // Records cut off in the middle do not stop the packet: its body can still be read as JSON and
    // holds an empty list of messages.
    qrn::QRNDataPackage broken("[{\"type\":", std::string("k"), std::string("p"), std::nullopt,
                               std::string("https://h"));
    EXPECT_EQ(bodyOf(broken)["messages"], Value::array());
}

// The records of a packet go into its body as the copy holds them: the bytes are those of the
// parameters' dump with the records parsed, for every form a record is written in.
TEST(QRNWireProtocol, LogPacketBodiesHoldTheCopysRecordsByteForByte) {
    // Each copy is already written the way the dump writes it, with lower-case hex in escapes and
    // 1e+300 for the large number. Otherwise parsing and dumping it would change the text and the
    // byte comparison would fail for a reason outside the packet. A new case has to keep to that
    // form.
    struct Case {
        const char* name;
        std::string copy;
        std::optional<Value> testCycle;
    } cases[] = {
        {"plain records", R"([{"type":"LOG","data":{"message":"one","level":3}},{"type":"LOG","data":{}}])", Value(3)},
        {"non-ASCII and escapes", "[{\"m\":\"gr\u00fc\u00dfe \\\" \\\\ \\n \\t \\u0001 \\u001f \u65e5\"}]",
         std::nullopt},
        {"numbers and literals", R"([{"a":-12,"b":0.5,"c":1700000000.123456,"d":1e+300,"e":true,"f":null,"g":[]}])",
         std::nullopt},
        {"no records", "[]", Value(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The quote inside the session key has to be escaped in the body as the dump does it.
        // Putting the key into the text as it is would end the JSON string early.
        qrn::QRNDataPackage packet(c.copy, std::string("key-\"1"), std::string("1700000000.000001_qrnLogsFile.txt"),
                                   c.testCycle, std::string("https://127.0.0.1:4430"));
        Value parameters = {{"messages", Value::parse(c.copy)},
                            {"session_key", "key-\"1"},
                            {"packet_id", "1700000000.000001_qrnLogsFile.txt"}};
        // Repeats the rule for the test cycle, so that of the cases above only the one with 3
        // expects the key; the 0 of "no records" leaves it out.
        if (c.testCycle && c.testCycle->get<double>() >= 1) parameters["rv_test_cycle_id"] = *c.testCycle;
        const std::string expected = parameters.dump();
        EXPECT_EQ(packet.urlRequest()->HTTPBody(), expected);
        // Bytes are counted, not characters. In UTF-8 the three non-ASCII characters of the second
        // case take 2, 2 and 3 bytes, so a length counted in characters would be four too small
        // and the receiver would cut the body.
        EXPECT_EQ(header(packet, "Content-length"), std::to_string(expected.size()));
        // The parameters have to show the records in parsed form, in agreement with the body's
        // bytes.
        EXPECT_EQ(packet.requestParameters(), parameters);
    }
    // Text that is no list of records is sent as none, as before.
    for (const char* broken : {"[{\"type\":", "{\"type\":\"LOG\"}", "[1,]", "", "[\"\xff\"]"}) {
        // The texts are a cut-off list, an object where a list is needed, a trailing comma,
        // nothing at all, and a list whose string holds the byte 0xff, which cannot occur in
        // UTF-8. The last one has valid brackets and quotes, so it is the encoding that rules it
        // out.
        qrn::QRNDataPackage packet(broken, std::string("k"), std::string("p"), std::nullopt, std::string("https://h"));
        EXPECT_EQ(bodyOf(packet)["messages"], Value::array()) << broken;
    }
}

TEST(QRNWireProtocol, MultipartUploadIsByteExact) {
    // The boundary contains the current time, so the clock has to be set before the request is
    // built. The time .25 appears with six decimals as .250000.
    base::VirtualClock clock(1700000000.25);
    // The lengths are given explicitly because the data contains a zero byte, at which a plain
    // literal would end. The line breaks and the zero show whether the upload changes or cuts
    // binary data.
    const std::string image = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\1\2\3", 4);
    qrn::QRNMAPIRequest upload(qrn::QRNMAPIRequest::Multipart{}, image, std::nullopt,
                               "https://127.0.0.1:4430/upload/x/0");

    const std::string boundary = "QRNHTTPPostBoundary1700000000.250000";
    // Each boundary line starts with two dashes more than the boundary named in the header, and
    // the last one also ends with two. The line break after the image belongs to the closing
    // boundary and not to the picture. With no name given, the field is called "screenshot".
    const std::string expected = "--" + boundary + "\r\n" +
                                 "Content-Disposition: form-data; name=\"screenshot\"; filename=\"anImage.jpg\"\r\n" +
                                 "Content-Type: image/png\r\n\r\n" + image + "\r\n" + "--" + boundary + "--\r\n";
    const auto& url = *upload.urlRequest();
    EXPECT_EQ(url.URL(), "https://127.0.0.1:4430/upload/x/0");
    EXPECT_EQ(url.HTTPMethod(), "POST");
    EXPECT_EQ(url.HTTPBody(), expected);
    // This request spells the header with a capital T, while the JSON requests send
    // "Content-type". The lookup compares exactly, so the two spellings cannot be exchanged in the
    // tests.
    EXPECT_EQ(header(upload, "Content-Type"), "multipart/form-data; boundary=" + boundary);
    EXPECT_EQ(header(upload, "Content-Length"), std::to_string(expected.size()));
    EXPECT_FALSE(upload.requestParameters());
    // An upload has no host part: its URL is used just as it was given, without the slash that is
    // added to a plain request's address.
    EXPECT_FALSE(upload.hostURL());
    EXPECT_FALSE(upload.expectsJSONAnswer());

    qrn::QRNMAPIRequest named(qrn::QRNMAPIRequest::Multipart{}, "x", std::string("overlay"), "https://h/u");
    EXPECT_NE(named.urlRequest()->HTTPBody()->find("name=\"overlay\""), std::string::npos);

    // The index stays with the request object on the device; neither a header nor a body carries
    // it.
    qrn::QRNUserPhotoRequest photo("https://127.0.0.1:4430/avatars/a.png", 3);
    EXPECT_EQ(photo.urlRequest()->HTTPMethod(), "GET");
    EXPECT_FALSE(photo.urlRequest()->HTTPBody());
    EXPECT_TRUE(photo.urlRequest()->allHTTPHeaderFields().empty());
    EXPECT_EQ(photo.index(), 3u);
}

// Builds an answer with the given status. The URL is the same for every code because these tests
// compare nothing that depends on it.
base::HTTPURLResponsePtr status(long code) {
    return std::make_shared<base::HTTPURLResponse>("https://h/device/login", code);
}

TEST(QRNWireProtocol, EveryAnswerKindMapsToSuccessOrItsErrorName) {
    struct Case {
        const char* what;
        // No value means that no body arrived, while an empty text is a body of zero bytes. With
        // status 200 and JSON expected, the empty text is an error of its own.
        std::optional<std::string> body;
        long status;  // 0: no answer
        long platformCode;
        // When no JSON is expected, the body is not looked into: image bytes with 200 are a
        // success, though they could not be parsed. Status and connection errors apply all the
        // same.
        bool expectsJSON;
        std::optional<std::string> errorName;
    };
    // The HTTP status decides before the body does: 404 with {"status":"OK"} is still BAD_ADDRESS,
    // and 503 with the same body INTERNAL_SERVER_ERROR. Below 400 the body has to be a JSON
    // object, and a text under "status" other than OK becomes the error name; without such a text
    // the answer counts as a success. With no answer, being offline gives NO_CONNECTION and the
    // other cases BAD_ADDRESS.
    const Case cases[] = {
        {"OK", R"({"status":"OK","session_key":"k"})", 200, 0, true, std::nullopt},
        {"an error name", R"({"status":"BAD_SESSION"})", 200, 0, true, "BAD_SESSION"},
        {"a 2xx without status", R"({"users":[]})", 201, 0, true, std::nullopt},
        {"a status that is not a text", R"({"status":5})", 200, 0, true, std::nullopt},
        {"4xx whatever the body", R"({"status":"OK"})", 404, 0, true, "BAD_ADDRESS"},
        {"4xx with an HTML page", "<html>gone</html>", 410, 0, true, "BAD_ADDRESS"},
        {"an HTML page with 500", "<html>oops</html>", 500, 0, true, "INTERNAL_SERVER_ERROR"},
        {"5xx with an OK body", R"({"status":"OK"})", 503, 0, true, "INTERNAL_SERVER_ERROR"},
        {"malformed JSON with 200", R"({"status":"OK",)", 200, 0, true, "INTERNAL_SERVER_ERROR"},
        {"a JSON array with 200", R"(["OK"])", 200, 0, true, "INTERNAL_SERVER_ERROR"},
        {"an empty body with 200", "", 200, 0, true, "INTERNAL_SERVER_ERROR"},
        {"bytes that are not UTF-8", std::string("\xff\xfe{}", 4), 200, 0, true, "INTERNAL_SERVER_ERROR"},
        {"no answer, offline", std::nullopt, 0, base::URLErrorNotConnectedToInternet, true, "NO_CONNECTION"},
        {"no answer, timed out", std::nullopt, 0, base::URLErrorTimedOut, true, "BAD_ADDRESS"},
        {"no answer, no error", std::nullopt, 0, 0, true, "BAD_ADDRESS"},
        {"image bytes with 200", std::string("\x89PNG\0\1", 6), 200, 0, false, std::nullopt},
        {"image request, 404", "missing", 404, 0, false, "BAD_ADDRESS"},
        {"image request, 502", "bad gateway", 502, 0, false, "INTERNAL_SERVER_ERROR"},
        {"image request, offline", std::nullopt, 0, base::URLErrorNotConnectedToInternet, false, "NO_CONNECTION"},
    };
    for (const auto& c : cases) {
        // A code of 0 stands for no error, and a status of 0 for no response object, so "no
        // answer, no error" passes null for both.
        base::ErrorPtr error = c.platformCode ? base::makeURLError(c.platformCode, "https://h/") : nullptr;
        qrn::QRNMAPIResponse response(c.body, error, c.status ? status(c.status) : nullptr, c.expectsJSON);
        EXPECT_EQ(response.errorMessage(), c.errorName) << c.what;
        EXPECT_EQ(response.responseSuccessFull(), !c.errorName) << c.what;
        // The bytes are kept as they arrived even when they were rejected, so an HTML page or
        // broken UTF-8 can still be inspected.
        EXPECT_EQ(response.rawData(), c.body) << c.what;
        EXPECT_EQ(response.httpStatusCode(), c.status) << c.what;
    }
    // Another domain's code -1009 is not the platform's offline error.
    qrn::QRNMAPIResponse other(std::nullopt, std::make_shared<base::Error>("Other", -1009), nullptr);
    // The error's domain has to be checked with its code; by the code alone this would have become
    // NO_CONNECTION.
    EXPECT_EQ(other.errorMessage(), "BAD_ADDRESS");

    qrn::QRNMAPIResponse ok(std::string(R"({"status":"OK","session_key":"secret-key"})"), nullptr, status(200));
    EXPECT_EQ(ok.responseContent(), (Value{{"status", "OK"}, {"session_key", "secret-key"}}));
    // The key is now in both the answer and the request content, and the description prints both,
    // so each has to be masked.
    ok.setRequestContent(std::string(R"({"session_key":"secret-key","packet_id":"p"})"));
    const std::string description = ok.description();
    // Searching backwards from position 0 can match at the very start only, so this tests a
    // prefix.
    EXPECT_EQ(description.rfind("[RESPONSE] error: (null), responseContent: ", 0), 0u) << description;
    EXPECT_EQ(description.find("secret-key"), std::string::npos) << description;
    // The packet's id must remain, which shows that the key's value is taken out and not the whole
    // request content.
    EXPECT_NE(description.find("packet_id"), std::string::npos) << description;
}

TEST(QRNWireProtocol, ErrorObjectsCarryTheirNameInTheSDKDomainOnly) {
    auto error = qrn::norvellaErrorWithMessage("BAD_SESSION");
    EXPECT_EQ(qrn::qrn_errorMessage(error), "BAD_SESSION");
    EXPECT_TRUE(qrn::qrn_isKnownNorvellaError(error));
    // Having a name is not enough to be known: NO_CONNECTION is a name this SDK uses itself, yet
    // it is not in the known set.
    EXPECT_FALSE(qrn::qrn_isKnownNorvellaError(qrn::norvellaErrorWithMessage("NO_CONNECTION")));
    EXPECT_FALSE(qrn::qrn_isKnownNorvellaError(qrn::norvellaErrorWithMessage("SOMETHING_ELSE")));
    // Carries the same entry in its user info as an SDK error would, so nothing but the domain can
    // make the difference.
    auto foreign = std::make_shared<base::Error>("other.domain", 0, Value{{"QRNErrorMessage", "BAD_SESSION"}});
    EXPECT_FALSE(qrn::qrn_errorMessage(foreign));
    EXPECT_FALSE(qrn::qrn_isKnownNorvellaError(foreign));
    EXPECT_FALSE(qrn::qrn_isKnownNorvellaError(nullptr));
    // Pins the size of the set, so adding or removing a known name has to be matched here.
    EXPECT_EQ(qrn::qrn_knownErrorMessages().size(), 8u);
}

TEST(QRNWireProtocol, LoginErrorTextsComeFromTheStringsTable) {
    qrntest::EditionStrings strings;
    qrntest::LogCapture log;
    // The text for names that have none of their own, such as BAD_SESSION.
    const std::string generic = "Something went wrong. Please try again later";
    struct Case {
        std::optional<std::string> key;
        std::optional<std::string> text;
        bool logs;
    };
    // Six names have their own text and log nothing. A name without one gives the generic text and
    // logs a line, so that the real cause is not lost to the reader of the log. No key at all
    // gives no text and no line.
    const Case cases[] = {
        {"APPLICATION_INACTIVE", "Account Inactive. Please contact your IT Helpdesk.", false},
        {"BAD_ENVIRONMENT", "Device not recognized. Please contact your IT Helpdesk.", false},
        {"TOO_MANY_DEVICES", "Number of allowed devices exceeded. Please contact your Product Manager.", false},
        {"BAD_CREDENTIALS", "Check credentials and retry.", false},
        {"BAD_APPLICATION", "Application unavailable, please contact your Product Manager.", false},
        {"NO_CONNECTION", "No connection available.", false},
        {"BAD_SESSION", generic, true},
        {"INTERNAL_SERVER_ERROR", generic, true},
        {std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so the count below belongs to a single lookup.
        log.clear();
        EXPECT_EQ(qrn::QRNErrorMessageProvider::loginErrorMessageForKey(c.key), c.text) << c.key.value_or("nil");
        EXPECT_EQ(log.lines().size(), c.logs ? 1u : 0u) << c.key.value_or("nil");
        if (c.logs) {
            EXPECT_NE(log.lines()[0].find(*c.key), std::string::npos) << log.lines()[0];
        }
    }
}

}  // namespace
