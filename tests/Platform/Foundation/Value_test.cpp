/*
 * These tests pin down how JSON text becomes a Value and goes back to bytes. One group parses text
 * and checks key order, number kinds, typed lookups, refusals and equality. Another writes strings
 * and numbers piece by piece and compares the result with what the Value's own compact dump
 * writes, so the dump serves as the reference. Tables, seeded random numbers and generated texts
 * supply the edge cases, and no state passes from one test to another.
 */
#include "Platform/Foundation/Value.h"
#include "Platform/Foundation/DocumentLimits.h"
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
    // The keys are deliberately out of alphabetical order, so a sorting container would fail the
    // comparison. The value of "big" is 2^64 - 1, which fits no signed 64-bit integer and would be
    // rounded as a double, so it survives only if kept as an unsigned integer.
    const std::string text =
        R"({"zeta":1,"alpha":1.0,"mid":true,"n":null,"list":[3,2.5,false,"é😀"],"big":18446744073709551615})";
    auto parsed = base::parseJSON(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(base::toJSONString(*parsed), text);

    std::vector<std::string> keys;
    for (auto it = parsed->begin(); it != parsed->end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid", "n", "list", "big"}));

    // The kind comes from the spelling in the text: 1 is an integer while 1.0 is a float, although
    // the two are numerically equal. Losing that difference would turn 1.0 into 1 when written
    // back.
    EXPECT_TRUE((*parsed)["zeta"].is_number_integer());
    EXPECT_TRUE((*parsed)["alpha"].is_number_float());
    EXPECT_TRUE((*parsed)["mid"].is_boolean());
    EXPECT_TRUE((*parsed)["list"][2].is_boolean());
}

TEST(Value, ReaderTellsNullFromMissingAndWrongKinds) {
    auto v = *base::parseJSON(R"({"s":"x","i":2,"d":2.5,"b":true,"n":null,"o":{},"a":[]})");
    // A null pointer means the key is absent, while a key holding JSON null gives a real pointer
    // to a null value. Callers must test the two separately.
    EXPECT_EQ(base::find(v, "missing"), nullptr);
    ASSERT_NE(base::find(v, "n"), nullptr);
    EXPECT_TRUE(base::find(v, "n")->is_null());

    EXPECT_EQ(base::stringFor(v, "s"), "x");
    EXPECT_EQ(base::stringFor(v, "i"), std::nullopt);
    // The conversion goes one way: numberFor widens the integer 2 to 2.0, but integerFor answers
    // nothing for 2.5 rather than cutting it to 2. Likewise boolFor does not take 2 for true.
    EXPECT_EQ(base::integerFor(v, "i"), 2);
    EXPECT_EQ(base::integerFor(v, "d"), std::nullopt);
    EXPECT_EQ(base::numberFor(v, "i"), 2.0);
    EXPECT_EQ(base::numberFor(v, "d"), 2.5);
    EXPECT_EQ(base::boolFor(v, "b"), true);
    EXPECT_EQ(base::boolFor(v, "i"), std::nullopt);
    EXPECT_NE(base::dictionaryFor(v, "o"), nullptr);
    EXPECT_EQ(base::dictionaryFor(v, "a"), nullptr);
    EXPECT_NE(base::arrayFor(v, "a"), nullptr);
    // Looking up a key in something that is not a dictionary answers "not found" and needs no
    // check of the kind beforehand.
    EXPECT_EQ(base::find(Value::array(), "s"), nullptr);
}

TEST(Value, InvalidJSONAnswersNoneWithAReason) {
    // Empty input, an unclosed object, a missing value, a trailing comma and a literal cut short
    // must each fail and also fill the error text.
    for (const char* text : {"", "{", "{\"a\":}", "[1,]", "nul"}) {
        std::string error;
        EXPECT_FALSE(base::parseJSON(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(Value, WritingInvalidUTF8ReplacesInsteadOfThrowing) {
    // The literal is split because a hex escape takes in every hex digit that follows it: written
    // together, the b would become part of the escape instead of a letter. The expected text below
    // is split for the same reason.
    Value v = {{"k", std::string("a\xff"
                                 "b")}};
    EXPECT_EQ(base::toJSONString(v),
              "{\"k\":\"a\xEF\xBF\xBD"
              "b\"}");
}

// Strings and numbers written piece by piece are the bytes the compact dump writes.
TEST(Value, JSONPiecesAreTheBytesOfTheCompactDump) {
    auto dump = [](const Value& v) { return v.dump(-1, ' ', false, Value::error_handler_t::replace); };
    std::string all;
    // All 128 ASCII bytes in one string, which covers the control characters, the quote, the
    // backslash and DEL.
    for (unsigned c = 0; c < 0x80; ++c) all += static_cast<char>(c);
    // Besides plain text these hold sequences of two, three and four bytes and the code points
    // U+FFFF and U+10FFFF. The last one passes its length, 10, because a constructor given only
    // the pointer would stop at the embedded NUL after three characters.
    const std::string strings[] = {"",
                                   "plain",
                                   all,
                                   "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80",
                                   "\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
                                   "tab\tend\\",
                                   std::string("nul\0inside", 10)};
    for (const auto& text : strings) {
        // Starting with a character already in the buffer shows that the writer appends and leaves
        // earlier output alone.
        std::string out = "<";
        ASSERT_TRUE(base::appendJSONString(out, text)) << text;
        EXPECT_EQ(out, "<" + dump(Value(text)));
    }
    // Plain bytes are passed over sixteen at a time: a byte that needs a look, or a sequence, at each
    // place of texts shorter than a block, of a block and a few bytes, and of two blocks and a tail.
    for (const std::string& special : {std::string(1, '\0'), std::string("\x1F"), std::string("\""), std::string("\\"),
                                       std::string("\x7F"), std::string("\xC3\xA9"), std::string("\xE2\x82\xAC")}) {
        for (size_t length : std::initializer_list<size_t>{0, 5, 12, 15, 16, 17, 35}) {
            // The bound is inclusive, so the special bytes are also placed after the last plain
            // one. With length 16 and place 16 they are the first bytes past a full block.
            for (size_t at = 0; at <= length; ++at) {
                std::string text(length, 'a');
                text.insert(at, special);
                std::string out;
                ASSERT_TRUE(base::appendJSONString(out, text)) << length << " " << at;
                EXPECT_EQ(out, dump(Value(text))) << length << " " << at;
                if (special.size() == 1) continue;
                // Overwriting the last byte leaves \xC3 or \xE2\x82 followed by a plain letter, or
                // by the end of what was inserted, so the writer must replace the stump and still
                // keep the 'a'. One-byte specials have no tail to cut and were skipped above.
                text[at + special.size() - 1] = 'a';  // a sequence cut short
                out.clear();
                ASSERT_TRUE(base::appendJSONString(out, text)) << length << " " << at;
                EXPECT_EQ(out, dump(Value(text))) << length << " " << at;
                EXPECT_NE(out.find("\xEF\xBF\xBD"), std::string::npos) << length << " " << at;
            }
        }
    }
    // Each ill-formed sequence is one U+FFFD, then the reading goes on at the byte that broke it.
    const std::string replacement = "\xEF\xBF\xBD";
    // How many replacements are expected depends on where a sequence stops being possible.
    // \xE2\x82 is a valid beginning, so both bytes share one replacement. \xE0\x9F\xBF fails at
    // its second byte, so the lead gets one and the two stray continuation bytes get one each,
    // three in all. \xED\xA0\x80 would encode a surrogate and \xF4\x90\x80\x80 a value above
    // U+10FFFF, and they break at the second byte too.
    struct Broken {
        std::string text;
        std::string written;
    } broken[] = {
        {"\x80", replacement},
        {"\xC1\xBF", replacement + replacement},
        {"\xE0\x9F\xBF", replacement + replacement + replacement},
        {"\xED\xA0\x80", replacement + replacement + replacement},
        {"\xF0\x8F\xBF\xBF", replacement + replacement + replacement + replacement},
        {"\xF4\x90\x80\x80", replacement + replacement + replacement + replacement},
        {"\xF5\x80\x80\x80", replacement + replacement + replacement + replacement},
        {"ok\xE2\x82", "ok" + replacement},
        {"\xE2\x82(", replacement + "("},
        {"\xF0\x9F\x98\xC3\xA9", replacement + "\xC3\xA9"},
        {"\xFE", replacement},
        {"a\xFF\xFE"
         "b\xC3",
         "a" + replacement + replacement + "b" + replacement},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.text);
        std::string out = "<";
        EXPECT_TRUE(base::appendJSONString(out, c.text));
        EXPECT_EQ(out, "<\"" + c.written + "\"");
        EXPECT_EQ(dump(Value(c.text)), "\"" + c.written + "\"");
    }
    // Every two-byte and three-byte string, as the dump writes it.
    for (unsigned first = 0x80; first < 0x100; ++first) {
        // Steps of seven take the second byte through 37 values from 0 to 252, a mix of ASCII,
        // continuation and lead bytes, for each first byte with the high bit set.
        for (unsigned second = 0; second < 0x100; second += 7) {
            for (const std::string& text :
                 {std::string{char(first), char(second)}, std::string{char(first), char(second), '\x80'},
                  std::string{char(first), '\x9F', char(second)}}) {
                std::string out;
                base::appendJSONString(out, text);
                ASSERT_EQ(out, dump(Value(text))) << first << " " << second;
            }
        }
    }
    // The list includes negative zero, the smallest and largest finite doubles, values usually
    // written with an exponent, and an integer above 2^53, where doubles no longer hold every
    // whole number.
    for (double number : {0.0, -0.0, 1.0, 1.5, -2.25, 1700000000.123456, 1765876543.000001, 1e21, 1e-7, 0.1, 5e-324,
                          1.7976931348623157e308, 123456789012345678.0}) {
        std::string out;
        ASSERT_TRUE(base::appendJSONNumber(out, number)) << number;
        EXPECT_EQ(out, dump(Value(number)));
    }
    // JSON has no spelling for infinity or NaN, so the writer answers false and must leave the
    // buffer as it was, without a partial number.
    std::string out = "<";
    EXPECT_FALSE(base::appendJSONNumber(out, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(base::appendJSONNumber(out, std::nan("")));
    EXPECT_EQ(out, "<");
}

// Records' times are whole microseconds, written from their digits; near the edge of a double's
// rounding interval the dump writes more digits than the microsecond's, and so must the piece.
TEST(Value, MicrosecondTimesAreTheBytesOfTheCompactDump) {
    auto dump = [](const Value& v) { return v.dump(-1, ' ', false, Value::error_handler_t::strict); };
    // Compares one number and hands back the dump's text, so that the random loop below can count
    // its decimals without dumping again.
    auto check = [&](double number) {
        std::string out = "<";
        EXPECT_TRUE(base::appendJSONNumber(out, number)) << number;
        const std::string expected = dump(Value(number));
        EXPECT_EQ(out, "<" + expected) << std::setprecision(17) << number;
        return expected;
    };
    // The fixed values sit around one second and around 2^32 seconds, with 2^31 and a half second
    // past 2^30 between them.
    for (double number : {1.0, 1.000001, 4294967295.999999, 4294967296.0, 2147483648.0, 1073741824.5, 1700000000.0,
                          1700000000.1, 0.999999, 1710782237.132321, 1772271342.090783})
        check(number);
    // The fixed seed gives the same numbers on each run, so a failure can be repeated.
    std::mt19937_64 random(20261217);
    int longer = 0;  // microseconds the dump wrote with more than six decimals
    for (int i = 0; i < 30000 && !::testing::Test::HasFailure(); ++i) {
        // This gives a count from 1000000 up to one below 2^32 million, that is from one second to
        // just under 2^32 seconds. The largest is about 4.29e15, below 2^53, so the cast to double
        // is exact and only the division rounds.
        const std::uint64_t micro = 1000000 + random() % (4294967296ULL * 1000000 - 1000000);
        const double number = static_cast<double>(micro) / 1e6;
        const std::string text = check(number);
        // The difference counts the point and the decimals after it: "1.000001" has 8 characters
        // with the point at 1, which gives 7. Anything above 7 therefore has more than six
        // decimals.
        if (text.size() - text.find('.') > 7) ++longer;
        // Odd rounds step to the next double above and even rounds to the one below, so numbers
        // that came from no whole microsecond are tried as well.
        check(std::nextafter(number, i % 2 ? 1e300 : 0.0));  // between two microseconds
    }
    // Guards the test itself: without at least one such number the sample would never have reached
    // the case described above.
    EXPECT_GT(longer, 0);
}

// A document is all of its bytes, nested no deeper than the limit; beyond it nothing is built that
// copying, printing or freeing would have to walk.
TEST(Value, ReadingRefusesNULBytesAndNestingBeyondTheLimit) {
    // Depth counts the containers around the number: nested(2, false) gives [[1]] and nested(2,
    // true) gives {"a":{"a":1}}.
    auto nested = [](size_t depth, bool objects) {
        std::string text;
        for (size_t i = 0; i < depth; ++i) text += objects ? "{\"a\":" : "[";
        text += "1";
        for (size_t i = 0; i < depth; ++i) text += objects ? "}" : "]";
        return text;
    };
    // Texts with a raw NUL pass their full length, 23, 4 and 7 bytes, or the string would end at
    // the NUL and the case would test nothing. The escaped NUL is accepted because its text holds
    // only printable characters.
    struct Case {
        const char* what;
        std::string text;
        bool read;
    } cases[] = {
        {"arrays at the limit", nested(base::MaxDocumentDepth, false), true},
        {"objects at the limit", nested(base::MaxDocumentDepth, true), true},
        {"arrays beyond", nested(base::MaxDocumentDepth + 1, false), false},
        {"objects beyond", nested(base::MaxDocumentDepth + 1, true), false},
        {"a million arrays", nested(1000000, false), false},
        {"a document then NUL and garbage", std::string("{\"status\":\"OK\"}\0garbage", 23), false},
        {"a document then NUL", std::string("[1]\0", 4), false},
        {"a NUL inside a text", std::string("[\"a\0b\"]", 7), false},
        {"an escaped NUL", R"(["a\u0000b"])", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto value = base::parseJSON(c.text, &error);
        EXPECT_EQ(value.has_value(), c.read) << error;
        if (!value) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        // What the limit lets through can be copied, printed, compared and freed.
        const Value copy = *value;
        EXPECT_EQ(base::toJSONString(copy), base::toJSONString(*value));
        EXPECT_EQ(copy, *value);
    }
}

// A dictionary keeps its keys in the order they came and finds each at once, small or large, after
// keys are taken out or added again, and in a copy; a key read twice keeps its first place and its
// last value.
TEST(Value, DictionariesKeepTheirOrderAndFindEveryKey) {
    // The smallest count is 3 because the steps below use k0, k1 and k2 by name. The others lie on
    // both sides of 16 and go far beyond it.
    for (size_t count : {size_t{3}, size_t{15}, size_t{16}, size_t{40}, size_t{100000}}) {
        SCOPED_TRACE(count);
        std::string text = "{";
        for (size_t i = 0; i < count; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
        // The repeated k1 also closes the object without a trailing comma. It must not add an
        // entry, so the size stays at count and k1 is still second in the order.
        text += "\"k1\":\"again\"}";
        auto read = base::parseJSON(text);
        ASSERT_TRUE(read);
        Value& value = *read;
        ASSERT_EQ(value.size(), count);
        size_t at = 0;
        for (auto it = value.begin(); it != value.end(); ++it, ++at) ASSERT_EQ(it.key(), "k" + std::to_string(at));
        EXPECT_EQ(value["k1"], "again");
        // k1 is left out because its value is now the text "again", for which integerFor answers
        // nothing.
        for (size_t i = 0; i < count; ++i)
            if (i != 1) ASSERT_EQ(base::integerFor(value, "k" + std::to_string(i)), static_cast<long long>(i));
        EXPECT_EQ(base::find(value, "missing"), nullptr);

        // Taken before any edit, so the checks further down can show that erasing and adding in
        // one dictionary does not reach its copy.
        const Value before = value;
        value.erase("k0");
        EXPECT_EQ(base::find(value, "k0"), nullptr);
        // Removing the first key moves every later entry up one place, so each lookup must still
        // land on its own value. k0 is gone and k1 holds text, hence the start at 2.
        for (size_t i = 2; i < count; ++i)
            ASSERT_EQ(base::integerFor(value, "k" + std::to_string(i)), static_cast<long long>(i));
        value["k0"] = "back";
        EXPECT_EQ((--value.end()).key(), "k0") << "added again: last";
        EXPECT_EQ(value["k0"], "back");
        // Erases through an iterator, where k0 was erased by key; both ways must leave the lookups
        // right.
        value.erase(value.find("k2"));
        EXPECT_FALSE(value.contains("k2"));
        EXPECT_EQ(value.count("k1"), 1u);

        // The copy taken before is untouched, and so is its order.
        EXPECT_EQ(base::integerFor(before, "k0"), 0);
        EXPECT_EQ(before.begin().key(), "k0");
        EXPECT_EQ(before.size(), count);
        Value copy = before;
        copy["new"] = 1;
        EXPECT_FALSE(before.contains("new"));
        EXPECT_EQ(copy, copy);
        EXPECT_NE(copy, before);
        // Adding a key and taking it out again must restore equality, so nothing left over from
        // the edit may count in the comparison.
        copy.erase("new");
        EXPECT_EQ(copy, before);
    }
}

TEST(Value, DeepEqualityComparesNestedContent) {
    auto a = *base::parseJSON(R"({"x":[1,{"y":"z"}]})");
    auto b = *base::parseJSON(R"({"x":[1,{"y":"z"}]})");
    auto c = *base::parseJSON(R"({"x":[1,{"y":"w"}]})");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(Value, EqualityIgnoringKeyOrderMindsKeysValuesAndArrayOrder) {
    // Key order is ignored at every depth, also for objects inside arrays, while the order of
    // array elements, the kind of a value and the number of keys still count.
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
        // Each pair is compared both ways round. A comparison that walked only the left side's
        // keys would find {"x":1} equal to {"x":1,"y":2} and show its mistake only when the sides
        // are swapped.
        EXPECT_EQ(base::equalIgnoringKeyOrder(*base::parseJSON(c.a), *base::parseJSON(c.b)), c.equal)
            << c.a << " ~ " << c.b;
        EXPECT_EQ(base::equalIgnoringKeyOrder(*base::parseJSON(c.b), *base::parseJSON(c.a)), c.equal)
            << c.b << " ~ " << c.a;
    }
}

}  // namespace
