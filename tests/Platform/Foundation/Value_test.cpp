#include "Platform/Foundation/Value.h"
#include "Platform/Foundation/ValueEquality.h"

#include "Platform/Foundation/JSONWriting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <random>

namespace {

using base::Value;

TEST(Value, JSONRoundTripKeepsKeyOrderAndNumberKinds) {
    const std::string text =
        R"({"zeta":1,"alpha":1.0,"mid":true,"n":null,"list":[3,2.5,false,"é😀"],"big":18446744073709551615})";
    auto parsed = base::parseJSON(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(base::toJSONString(*parsed), text);

    std::vector<std::string> keys;
    for (auto it = parsed->begin(); it != parsed->end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid", "n", "list", "big"}));

    EXPECT_TRUE((*parsed)["zeta"].is_number_integer());
    EXPECT_TRUE((*parsed)["alpha"].is_number_float());
    EXPECT_TRUE((*parsed)["mid"].is_boolean());
    EXPECT_TRUE((*parsed)["list"][2].is_boolean());
}

TEST(Value, ReaderTellsNullFromMissingAndWrongKinds) {
    auto v = *base::parseJSON(R"({"s":"x","i":2,"d":2.5,"b":true,"n":null,"o":{},"a":[]})");
    EXPECT_EQ(base::find(v, "missing"), nullptr);
    ASSERT_NE(base::find(v, "n"), nullptr);
    EXPECT_TRUE(base::find(v, "n")->is_null());

    EXPECT_EQ(base::stringFor(v, "s"), "x");
    EXPECT_EQ(base::stringFor(v, "i"), std::nullopt);
    EXPECT_EQ(base::integerFor(v, "i"), 2);
    EXPECT_EQ(base::integerFor(v, "d"), std::nullopt);
    EXPECT_EQ(base::numberFor(v, "i"), 2.0);
    EXPECT_EQ(base::numberFor(v, "d"), 2.5);
    EXPECT_EQ(base::boolFor(v, "b"), true);
    EXPECT_EQ(base::boolFor(v, "i"), std::nullopt);
    EXPECT_NE(base::dictionaryFor(v, "o"), nullptr);
    EXPECT_EQ(base::dictionaryFor(v, "a"), nullptr);
    EXPECT_NE(base::arrayFor(v, "a"), nullptr);
    EXPECT_EQ(base::find(Value::array(), "s"), nullptr);
}

TEST(Value, InvalidJSONAnswersNoneWithAReason) {
    for (const char* text : {"", "{", "{\"a\":}", "[1,]", "nul"}) {
        std::string error;
        EXPECT_FALSE(base::parseJSON(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(Value, WritingInvalidUTF8ReplacesInsteadOfThrowing) {
    Value v = {{"k", std::string("a\xff"
                                 "b")}};
    EXPECT_EQ(base::toJSONString(v),
              "{\"k\":\"a\xEF\xBF\xBD"
              "b\"}");
}

// Strings and numbers written piece by piece are the bytes a compact strict dump writes.
TEST(Value, JSONPiecesAreTheBytesOfTheCompactDump) {
    auto dump = [](const Value& v) { return v.dump(-1, ' ', false, Value::error_handler_t::strict); };
    std::string all;
    for (unsigned c = 0; c < 0x80; ++c) all += static_cast<char>(c);
    const std::string strings[] = {"",
                                   "plain",
                                   all,
                                   "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80",
                                   "\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
                                   "tab\tend\\",
                                   std::string("nul\0inside", 10)};
    for (const auto& text : strings) {
        std::string out = "<";
        ASSERT_TRUE(base::appendJSONString(out, text)) << text;
        EXPECT_EQ(out, "<" + dump(Value(text)));
    }
    // Plain bytes are passed over sixteen at a time: a byte that needs a look, or a sequence, at each
    // place of texts shorter than a block, of a block and a few bytes, and of two blocks and a tail.
    for (const std::string& special : {std::string(1, '\0'), std::string("\x1F"), std::string("\""), std::string("\\"),
                                       std::string("\x7F"), std::string("\xC3\xA9"), std::string("\xE2\x82\xAC")}) {
        for (size_t length : std::initializer_list<size_t>{0, 5, 12, 15, 16, 17, 35}) {
            for (size_t at = 0; at <= length; ++at) {
                std::string text(length, 'a');
                text.insert(at, special);
                std::string out;
                ASSERT_TRUE(base::appendJSONString(out, text)) << length << " " << at;
                EXPECT_EQ(out, dump(Value(text))) << length << " " << at;
                if (special.size() == 1) continue;
                text[at + special.size() - 1] = 'a';  // a sequence cut short
                EXPECT_FALSE(base::appendJSONString(out, text)) << length << " " << at;
            }
        }
    }
    for (const char* broken : {"\x80", "\xC1\xBF", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xF0\x8F\xBF\xBF",
                               "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "ok\xE2\x82", "\xFE"}) {
        std::string out = "<";
        EXPECT_FALSE(base::appendJSONString(out, broken)) << broken;
        EXPECT_EQ(out, "<");
        EXPECT_THROW(dump(Value(std::string(broken))), Value::exception);
    }
    for (double number : {0.0, -0.0, 1.0, 1.5, -2.25, 1700000000.123456, 1765876543.000001, 1e21, 1e-7, 0.1, 5e-324,
                          1.7976931348623157e308, 123456789012345678.0}) {
        std::string out;
        ASSERT_TRUE(base::appendJSONNumber(out, number)) << number;
        EXPECT_EQ(out, dump(Value(number)));
    }
    std::string out = "<";
    EXPECT_FALSE(base::appendJSONNumber(out, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(base::appendJSONNumber(out, std::nan("")));
    EXPECT_EQ(out, "<");
}

// Records' times are whole microseconds, written from their digits; near the edge of a double's
// rounding interval the dump writes more digits than the microsecond's, and so must the piece.
TEST(Value, MicrosecondTimesAreTheBytesOfTheCompactDump) {
    auto dump = [](const Value& v) { return v.dump(-1, ' ', false, Value::error_handler_t::strict); };
    auto check = [&](double number) {
        std::string out = "<";
        EXPECT_TRUE(base::appendJSONNumber(out, number)) << number;
        const std::string expected = dump(Value(number));
        EXPECT_EQ(out, "<" + expected) << std::setprecision(17) << number;
        return expected;
    };
    for (double number : {1.0, 1.000001, 4294967295.999999, 4294967296.0, 2147483648.0, 1073741824.5, 1700000000.0,
                          1700000000.1, 0.999999, 1710782237.132321, 1772271342.090783})
        check(number);
    std::mt19937_64 random(20261217);
    int longer = 0;  // microseconds the dump wrote with more than six decimals
    for (int i = 0; i < 30000 && !::testing::Test::HasFailure(); ++i) {
        const std::uint64_t micro = 1000000 + random() % (4294967296ULL * 1000000 - 1000000);
        const double number = static_cast<double>(micro) / 1e6;
        const std::string text = check(number);
        if (text.size() - text.find('.') > 7) ++longer;
        check(std::nextafter(number, i % 2 ? 1e300 : 0.0));  // between two microseconds
    }
    EXPECT_GT(longer, 0);
}

TEST(Value, DeepEqualityComparesNestedContent) {
    auto a = *base::parseJSON(R"({"x":[1,{"y":"z"}]})");
    auto b = *base::parseJSON(R"({"x":[1,{"y":"z"}]})");
    auto c = *base::parseJSON(R"({"x":[1,{"y":"w"}]})");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(Value, EqualityIgnoringKeyOrderMindsKeysValuesAndArrayOrder) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {R"({"x":1,"y":{"p":true,"q":[1,2]}})", R"({"y":{"q":[1,2],"p":true},"x":1})", true},
        {R"({"x":1})", R"({"x":1,"y":2})", false},
        {R"({"x":1})", R"({"y":1})", false},
        {R"({"x":1})", R"({"x":"1"})", false},
        {R"({"x":[1,2]})", R"({"x":[2,1]})", false},
        {R"([{"a":1,"b":2}])", R"([{"b":2,"a":1}])", true},
        {R"({})", R"([])", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base::equalIgnoringKeyOrder(*base::parseJSON(c.a), *base::parseJSON(c.b)), c.equal)
            << c.a << " ~ " << c.b;
        EXPECT_EQ(base::equalIgnoringKeyOrder(*base::parseJSON(c.b), *base::parseJSON(c.a)), c.equal)
            << c.b << " ~ " << c.a;
    }
}

}  // namespace
