/*
 * Pins down the text, coding and value-conversion helpers, the JSON reader and writer, and the
 * small error, exception and array makers. The coder tests feed tables of input and expected
 * output through pure functions, with an empty optional standing for refusal, which is kept apart
 * from an empty result. The setter tests go through a receiver whose table supplies an argument
 * encoding for each selector and then makes the call. The JSON tests also compare the warning
 * written to stderr, so they hold QRN_DEBUG at a known value for as long as they run.
 */
#include "Norvella/Utility/Categories/NSError+QRNAdditions.h"
#include "Norvella/Utility/Categories/NSException+QRNAdditions.h"
#include "Norvella/Utility/Categories/NSMutableArray+QRNAdditions.h"
#include "Norvella/Utility/Categories/NSObject+QRNAdditions.h"
#include "Norvella/Utility/Categories/NSObject+QRNJSONAdditions.h"
#include "Norvella/Utility/Categories/NSString+QRNAdditions.h"
#include "Norvella/Utility/Categories/NSString+QRNCrypto.h"
#include "Norvella/Utility/Categories/NSString+QRNJSONAdditions.h"
#include "Norvella/Utility/QRNBASE64Coder.h"
#include "Norvella/Utility/QRNErrorFactory.h"
#include "Norvella/Utility/QRNJSONHandler.h"
#include "Norvella/Utility/QRNUtilities.h"
#include "Platform/Foundation/Environment.h"
#include "tests/Norvella/NorvellaTestSupport.h"

#include "tests/Norvella/Utility/Categories/SystemVersionScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <vector>

namespace {

using qrn::QRNBASE64Coder;

// The vectors cover every remainder of the length divided by three: one byte over gives two "=",
// two give one, none gives none. The last row reaches both symbols of the alphabet: bytes 00 ff fe
// split into the six-bit groups 0, 15, 63 and 62, which are "A", "P", "/" and "+". It needs the
// explicit length 3, because a plain literal would end at its leading zero byte.
TEST(QRNBASE64Coder, StandardVectorsBothWays) {
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0\xff\xfe", 3), "AP/+"},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(QRNBASE64Coder::encode(bytes), text);
        EXPECT_EQ(QRNBASE64Coder::encodeString(bytes), text);
        // The empty text has to decode to an engaged optional holding no bytes; a refusal would
        // compare unequal to the empty string.
        EXPECT_EQ(QRNBASE64Coder::decode(text), bytes) << text;
    }
    EXPECT_EQ(QRNBASE64Coder::encodeString("tester@example.com:secret"), "dGRlaMEmGVN5KL3koTVwL30wVqLlP7ObbF==");
}

TEST(QRNBASE64Coder, StrictDecoding) {
    struct Case {
        std::string text;
        std::optional<std::string> bytes;
    };
    const std::vector<Case> cases = {
        {"Zm9vY", std::nullopt},  // length not a multiple of 4
        {"Zg", std::nullopt},           {"Zg=", std::nullopt},
        {"Z===", std::string()},                                      // one character left: no whole byte
        {"====", std::string()},        {"Zm9=", std::string("fo")},  // a missing fourth character counts as "A"
        {"!!!!", std::nullopt},                                       // characters outside the alphabet are invalid
        {"Zm=v", std::nullopt},                                       // so is an inner "="
        {"AAAA", std::string(3, '\0')}, {"Zm9v\xc3\xa9xx", std::nullopt},  // not ASCII
    };
    for (const auto& c : cases) EXPECT_EQ(QRNBASE64Coder::decode(c.text), c.bytes) << c.text;
    // A null pointer is refused even though the length claims four readable characters.
    EXPECT_EQ(QRNBASE64Coder::decode(nullptr, 4), std::nullopt);
    // Bytes above 127 through the character interface are invalid, never an index past the table.
    const char high[] = {'\xff', '\xff', '\xff', '\xff'};
    // Where char is signed, 0xff is -1, so the value has to be checked before it can serve as a
    // table index.
    EXPECT_EQ(QRNBASE64Coder::decode(high, 4), std::nullopt);
}

TEST(QRNStringAdditions, HexNumberValue) {
    struct Case {
        std::string text;
        std::optional<uint32_t> value;
    };
    // The prefix is optional and either case of "x" is accepted. Nine digits no longer fit in 32
    // bits and give the largest value, the same answer as "ffffffff". A valid zero stays distinct
    // from text that is no number. The last two rows are accepted as numbers yet evaluate to 0,
    // not 1.
    const std::vector<Case> cases = {
        {"0xFF", 255u},
        {"ff", 255u},
        {"0x1A", 26u},
        {"0X10", 16u},
        {"0", 0u},
        {"7fffffff", 0x7fffffffu},
        {"ffffffff", 0xffffffffu},
        {"123456789", 0xffffffffu},  // too large: the largest 32-bit value
        {"fg", std::nullopt},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"0x0x", std::nullopt},
        {"12 ", std::nullopt},
        {" 12", std::nullopt},
        {"-1", std::nullopt},
        {"x1", std::nullopt},
        // The cleaned text decides whether it is a number, the receiver what number.
        {"0x0x1", 0u},
        {"00x1", 0u},
    };
    // The quotes in the failure message make the leading and trailing spaces of some cases
    // visible.
    for (const auto& c : cases) EXPECT_EQ(qrn::qrn_hexNumberValue(c.text), c.value) << "'" << c.text << "'";
}

TEST(QRNStringAdditions, ContainsAndCeilSize) {
    EXPECT_TRUE(qrn::qrn_containsString("Norvella SDK", "SDK"));
    EXPECT_FALSE(qrn::qrn_containsString("Norvella SDK", "sdk"));
    // An empty search text is never found here, unlike std::string::find, which reports it at
    // position 0.
    EXPECT_FALSE(qrn::qrn_containsString("Norvella", ""));
    EXPECT_FALSE(qrn::qrn_containsString("", "a"));
    // The answer has to be the same under both reported system versions, 7.1 and 8.0; each pass
    // gets a scope of its own.
    for (const char* version : {"7.1", "8.0"}) {
        categories_testing::SystemVersionScope scope(version);
        EXPECT_TRUE(qrn::qrn_containsString("abc", "bc"));
        EXPECT_FALSE(qrn::qrn_containsString("abc", "cb"));
    }
    // Each dimension is rounded up by itself: 10.2 becomes 11, while the whole number 3.0 stays 3.
    auto size = qrn::ceilSize({10.2, 3.0});
    EXPECT_EQ(size.width, 11);
    EXPECT_EQ(size.height, 3);
}

// The digest is written in upper case with dashes after 8, 12, 16 and 20 digits.
TEST(QRNStringCrypto, MD5StringInUUIDForm) {
    EXPECT_EQ(qrn::qrn_MD5String("abc"), "90015098-3CD2-4FB0-D696-3F7D28E17F72");
    EXPECT_EQ(qrn::qrn_MD5String(""), "D41D8CD9-8F00-B204-E980-0998ECF8427E");
    // Only the shape is checked for these texts, not the digest. regex_match has to cover the
    // whole string, so extra characters at either end would fail. The last text holds two-byte
    // UTF-8 characters.
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    for (const char* text : {"00:11:22:33:44:55", "x", "\xc3\xa9t\xc3\xa9"}) {
        EXPECT_TRUE(std::regex_match(qrn::qrn_MD5String(text), form));
    }
}

// A receiver with one setter of each kind the settings use, and one the table row order decides.
class Receiver : public base::Object, public qrn::QRNTypedSetterTarget {
public:
    void setFlag(bool v) { flag = v; }
    void setNumber(long long v) { number = v; }
    void setUnsigned(unsigned long long v) { unsignedNumber = v; }
    void setText(std::optional<std::string> v) { text = std::move(v); }
    void setRatio(double v) { ratio = v; }

    // The encoding names the type of the setter's one argument, and it decides which alternative
    // of QRNArgument the value is converted to.
    std::optional<std::string> argumentTypeEncoding(const std::string& selector) const override {
        return table().encoding(selector);
    }
    void invokeSelector(const std::string& selector, const qrn::QRNArgument& argument) override {
        table().invoke(*this, selector, argument);
    }

    // The starting values of the four fields below flag differ from the first result expected of
    // each, so a setter that was never called shows up. The flag has only two values, so the test
    // presets it before each case.
    bool flag = false;
    long long number = -7;
    unsigned long long unsignedNumber = 7;
    std::optional<std::string> text = "unset";
    double ratio = -1;

private:
    static const qrn::QRNSetterTable<Receiver>& table() {
        // Built once, on first use, and shared by all receivers; initialisation of a
        // function-local static is thread-safe. The keys keep the trailing colon, because they
        // must equal the selector text that callers pass.
        static const qrn::QRNSetterTable<Receiver> t = [] {
            qrn::QRNSetterTable<Receiver> built;
            built.add("setFlag:", &Receiver::setFlag)
                .add("setNumber:", &Receiver::setNumber)
                .add("setUnsigned:", &Receiver::setUnsigned)
                .add("setText:", &Receiver::setText)
                .add("setRatio:", &Receiver::setRatio);
            return built;
        }();
        return t;
    }
};

TEST(QRNObjectAdditions, SetValueWithSelectorConvertsToTheArgumentType) {
    Receiver r;
    struct FlagCase {
        base::Value value;
        bool flag;
    };
    // Numbers count as true when they are not zero, so 0.5 is true and is not first cut to 0. In "
    // 007" the leading space and zeros are passed over until the 7 decides. Empty text and null
    // both give false.
    for (const auto& c : std::vector<FlagCase>{{true, true},
                                               {false, false},
                                               {1, true},
                                               {0, false},
                                               {0.5, true},
                                               {"YES", true},
                                               {"NO", false},
                                               {"true", true},
                                               {" 007", true},
                                               {"", false},
                                               {nullptr, false}}) {
        // Starting from the opposite value proves that the setter was called and wrote the result.
        r.flag = !c.flag;
        qrn::qrn_setValue(r, c.value, "setFlag:");
        EXPECT_EQ(r.flag, c.flag) << c.value.dump();
    }
    struct NumberCase {
        base::Value value;
        long long number;
    };
    // Fractions are cut towards zero, so 3.9 gives 3. Text gives its leading digits, hence 12 for
    // "12abc", and 0 when it starts with none. An array has no number and gives 0.
    for (const auto& c : std::vector<NumberCase>{
             {2, 2}, {-1, -1}, {3.9, 3}, {true, 1}, {"12abc", 12}, {"x", 0}, {base::Value::array(), 0}}) {
        qrn::qrn_setValue(r, c.value, "setNumber:");
        EXPECT_EQ(r.number, c.number) << c.value.dump();
    }
    // This is 2^64 - 1, which neither a signed 64-bit integer nor a double can hold exactly, so a
    // detour through either would change it.
    qrn::qrn_setValue(r, 18446744073709551615ull, "setUnsigned:");
    EXPECT_EQ(r.unsignedNumber, 18446744073709551615ull);
    qrn::qrn_setValue(r, "0.25", "setRatio:");
    // 0.25 is exact in binary, so plain equality is enough.
    EXPECT_EQ(r.ratio, 0.25);

    qrn::qrn_setValue(r, "https://qa.example.com", "setText:");
    EXPECT_EQ(r.text, "https://qa.example.com");  // an object argument takes the value itself
    // A number sent to a text argument arrives as its decimal text, while null clears the optional
    // and does not become a word such as "null".
    qrn::qrn_setValue(r, 5, "setText:");
    EXPECT_EQ(r.text, "5");
    qrn::qrn_setValue(r, nullptr, "setText:");
    EXPECT_EQ(r.text, std::nullopt);

    // The 4 is set first so that a stray write of 9 to the number would be noticed.
    r.number = 4;
    qrn::qrn_setValue(r, 9, "setMissing:");  // a selector the receiver does not answer does nothing
    EXPECT_EQ(r.number, 4);
}

TEST(QRNObjectAdditions, ConversionRowsInOrder) {
    struct Case {
        std::string encoding;
        size_t alternative;
    };
    // The second field is the index in the QRNArgument variant, where 0 means that no row matched.
    // Case matters: "c" gives 2 but "C" gives 7. "^@" is not an exact code but contains "@", so it
    // lands on 1, and "rq" lands on 6 through its "q".
    const std::vector<Case> cases = {
        {"@", 1},
        {"#", 1},
        {"c", 2},
        {"i", 3},
        {"s", 4},
        {"l", 5},
        {"q", 6},
        {"C", 7},
        {"I", 8},
        {"S", 9},
        {"L", 10},
        {"Q", 11},
        {"f", 12},
        {"d", 13},
        {"B", 14},
        {"*", 15},
        {"v", 0},
        {"", 0},
        // A containment test in the table's order: the first row that matches wins.
        {"^@", 1},
        {"rq", 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qrn::QRNConvertArgument(base::Value(1), c.encoding).index(), c.alternative) << c.encoding;
    }
    EXPECT_EQ(std::get<std::string>(qrn::QRNConvertArgument("text", "*")), "text");
}

// Sets QRN_DEBUG for one scope and puts the earlier state back afterwards, telling a variable that
// was unset from one that held a value. The initialiser list reads the old value before the
// constructor body overwrites it.
class DebugSwitch {
public:
    explicit DebugSwitch(const char* value) : earlier_(base::environmentVariable("QRN_DEBUG")) {
        base::setEnvironmentVariable("QRN_DEBUG", value);
    }
    ~DebugSwitch() {
        if (earlier_)
            base::setEnvironmentVariable("QRN_DEBUG", *earlier_);
        else
            base::unsetEnvironmentVariable("QRN_DEBUG");
    }

private:
    std::optional<std::string> earlier_;
};

TEST(QRNJSONHandler, WritingValues) {
    qrntest::EditionStrings strings;
    DebugSwitch debug("YES");
    base::Value record = {{"level", 2}, {"message", "hello"}, {"tags", {1, 2.5, true, nullptr}}};
    EXPECT_EQ(qrn::qrn_JSONString(record), R"({"level":2,"message":"hello","tags":[1,2.5,true,null]})");
    EXPECT_EQ(qrn::QRNJSONHandler::createJSONStringFromObject(base::Value::array()), "[]");

    struct Case {
        base::Value object;
        std::string line;
    };
    // The top level must be an array or an object, so a bare number or text is refused. The third
    // case has a proper top level but holds a NaN, for which JSON has no notation; the warning
    // shows it as null, yet the whole object is refused.
    const std::vector<Case> refused = {
        {5, "[WARNING][W2R] Cannot create JSON string from: 5. Error: not valid JSON object.\n"},
        {"text", "[WARNING][W2R] Cannot create JSON string from: text. Error: not valid JSON object.\n"},
        {base::Value{{"x", std::numeric_limits<double>::quiet_NaN()}},
         "[WARNING][W2R] Cannot create JSON string from: {\"x\":null}. Error: not valid JSON object.\n"},
    };
    for (const auto& c : refused) {
        // Capture starts before the call and ends when the text is fetched, so each case sees only
        // its own line.
        testing::internal::CaptureStderr();
        EXPECT_EQ(qrn::QRNJSONHandler::createJSONStringFromObject(c.object), std::nullopt);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
    // Text that is not UTF-8 is kept, as U+FFFD, without a warning.
    testing::internal::CaptureStderr();
    // The lone byte ff can't occur in UTF-8; it is replaced by the three bytes EF BF BD, the
    // encoding of U+FFFD.
    EXPECT_EQ(qrn::qrn_JSONString(base::Value{{"bad", std::string("a\xff")}}), "{\"bad\":\"a\xEF\xBF\xBD\"}");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(QRNJSONHandler, ReadingData) {
    qrntest::EditionStrings strings;
    DebugSwitch debug("YES");
    // The extra parentheses are needed because the macro would otherwise split the braced value at
    // its commas.
    EXPECT_EQ(qrn::qrn_JSONObject(R"({"a":[1,2]})"), (base::Value{{"a", {1, 2}}}));
    EXPECT_EQ(qrn::qrn_JSONObject("[]"), base::Value::array());

    testing::internal::CaptureStderr();
    EXPECT_EQ(qrn::QRNJSONHandler::createJSONObjectWithData(std::nullopt), std::nullopt);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[WARNING]Cannot create JSON object from: (null). Error: data is nil.\n");
    // "5" is well-formed JSON but neither an object nor an array, "{bad" is broken, and "" holds
    // nothing; all three are refused.
    for (const std::string& data : {std::string("5"), std::string("{bad"), std::string("")}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(qrn::qrn_JSONObject(data), std::nullopt) << data;
        const std::string line = testing::internal::GetCapturedStderr();
        // rfind with start position 0 tests for a prefix, so the data and the error text that
        // follow are left open.
        EXPECT_EQ(line.rfind("[WARNING][W2R] Cannot create JSON object from: <", 0), 0u) << line;
    }
    testing::internal::CaptureStderr();
    qrn::qrn_JSONObject("{bad");
    // The data appears as hexadecimal bytes: 7b 62 61 64 are the characters of "{bad".
    EXPECT_NE(testing::internal::GetCapturedStderr().find("<7b626164>"), std::string::npos);
}

TEST(QRNJSONHandler, WarningsFollowTheDebugSwitch) {
    // Only the warning depends on the switch; the refusal itself is still reported through the
    // empty optional.
    DebugSwitch debug("NO");
    testing::internal::CaptureStderr();
    EXPECT_EQ(qrn::qrn_JSONObject("nope"), std::nullopt);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(QRNErrorsAndExceptions, Makers) {
    auto error = qrn::QRNErrorFactory().errorWithMessage("BAD_CREDENTIALS");
    EXPECT_EQ(error->domain(), "com.norvella.error");
    EXPECT_EQ(error->code(), 0);
    EXPECT_EQ(error->userInfo(), (base::Value{{"QRNErrorMessage", "BAD_CREDENTIALS"}}));

    auto notOverriden = qrn::qrn_NotOverridenException();
    EXPECT_EQ(notOverriden.name(), "QRNNotOverridenException");
    EXPECT_EQ(notOverriden.reason(), "This method should be overriden in subclass");
    EXPECT_TRUE(notOverriden.userInfo().empty());
    auto notImplemented = qrn::qrn_NotImplementedException();
    EXPECT_EQ(notImplemented.name(), "QRNNotImplementedException");
    EXPECT_EQ(notImplemented.reason(), "This method is not implemented yet");
}

TEST(QRNArrayAdditions, AddObjectIfNotNil) {
    std::vector<std::shared_ptr<base::Object>> array;
    qrn::qrn_addObjectIfNotNil(array, std::make_shared<base::Object>());
    // The null pointer is skipped and not stored as an empty element, so the size stays at 1.
    qrn::qrn_addObjectIfNotNil(array, std::shared_ptr<base::Object>());
    EXPECT_EQ(array.size(), 1u);
}

}  // namespace
