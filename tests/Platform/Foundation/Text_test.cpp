#include "Platform/Foundation/Text.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

const std::string Grin = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
const std::string EAcute = "\xC3\xA9";        // U+00E9, one unit

// Switches ICU's process locale for one test, so that locale-independence is shown, not assumed.
class DefaultLocale {
public:
    explicit DefaultLocale(const char* id) : saved_(icu::Locale::getDefault()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(id), status);
    }
    ~DefaultLocale() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(saved_, status);
    }

private:
    icu::Locale saved_;
};

TEST(Text, UTF16LengthCountsCodeUnits) {
    struct Case {
        std::string text;
        std::size_t units;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {EAcute, 1},
        {"e\xCC\x81", 2},  // e + combining acute: two code points
        {Grin, 2},
        {"a" + Grin + "b", 4},
        {"\xE6\x97\xA5\xE6\x9C\xAC", 2},  // two CJK characters, three bytes each
        {"\xFF", 1},                      // ill-formed byte counts as one replacement character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base::utf16Length(c.text), c.units) << c.text;
        EXPECT_EQ(base::toUTF16(c.text).size(), c.units) << c.text;
    }
}

TEST(Text, UTF16ConversionRoundTripsAndReplacesLoneSurrogates) {
    std::string text = "h" + EAcute + "llo " + Grin;
    EXPECT_EQ(base::fromUTF16(base::toUTF16(text)), text);
    EXPECT_EQ(base::toUTF16(Grin), std::u16string(u"\U0001F600"));
    EXPECT_EQ(base::fromUTF16(std::u16string(1, char16_t(0xD83D))), "\xEF\xBF\xBD");
}

TEST(Text, OffsetsConvertBetweenEncodingsAndSnapToCharacterStarts) {
    std::string text = "a" + EAcute + Grin + "b";  // bytes: a=0, é=1..2, grin=3..6, b=7
    struct Case {
        std::size_t bytes, units;
    } exact[] = {{0, 0}, {1, 1}, {3, 2}, {7, 4}, {8, 5}};
    for (const auto& c : exact) {
        EXPECT_EQ(base::utf16OffsetFromUTF8(text, c.bytes), c.units) << c.bytes;
        EXPECT_EQ(base::utf8OffsetFromUTF16(text, c.units), c.bytes) << c.units;
    }
    EXPECT_EQ(base::utf16OffsetFromUTF8(text, 2), 1u);   // inside é
    EXPECT_EQ(base::utf16OffsetFromUTF8(text, 5), 2u);   // inside the emoji
    EXPECT_EQ(base::utf8OffsetFromUTF16(text, 3), 3u);   // between the surrogates
    EXPECT_EQ(base::utf8OffsetFromUTF16(text, 99), 8u);  // past the end
    EXPECT_EQ(base::utf16OffsetFromUTF8(text, 99), 5u);
}

TEST(Text, SubstringsNeverSplitASurrogatePair) {
    std::string text = "a" + Grin + "b" + Grin + EAcute;
    std::size_t length = base::utf16Length(text);
    ASSERT_EQ(length, 7u);
    for (std::size_t n = 0; n <= length + 1; ++n) {
        std::string head = base::utf16SubstringTo(text, n);
        std::string tail = base::utf16SubstringFrom(text, n);
        EXPECT_TRUE(base::isValidUTF8(head)) << n;
        EXPECT_TRUE(base::isValidUTF8(tail)) << n;
        EXPECT_EQ(head + tail, text) << n;
        EXPECT_LE(base::utf16Length(head), n);
    }
    EXPECT_EQ(base::utf16SubstringTo(text, 2), "a");  // the cut at the pair's middle drops the emoji
    EXPECT_EQ(base::lastCharacterRange(text), (base::TextRange{6, 1}));
    EXPECT_EQ(base::lastCharacterRange("a" + Grin), (base::TextRange{1, 2}));  // the pair as one
    EXPECT_EQ(base::lastCharacterRange(""), (base::TextRange{0, 0}));
    EXPECT_EQ(base::utf16Substring(text, 1, 2), Grin);
    EXPECT_EQ(base::utf16Substring(text, 2, 2), Grin + "b");  // a start inside the pair takes it whole
    EXPECT_EQ(base::utf16Substring(text, 3, 100), "b" + Grin + EAcute);
    EXPECT_EQ(base::utf16Substring(text, 50, 2), "");
    EXPECT_EQ(base::utf16Substring(text, 1, std::numeric_limits<std::size_t>::max()), text.substr(1));
}

TEST(Text, CaseMappingIsLocaleIndependent) {
    DefaultLocale turkish("tr_TR");  // where "i" would upper-case to a dotted capital
    EXPECT_EQ(base::uppercase("istanbul"), "ISTANBUL");
    EXPECT_EQ(base::lowercase("ISTANBUL"), "istanbul");
    EXPECT_EQ(base::uppercase("stra\xC3\x9F"
                              "e"),
              "STRASSE");
    EXPECT_EQ(base::lowercase("\xC3\x80"
                              "BC"),
              "\xC3\xA0"
              "bc");
    EXPECT_EQ(base::capitalized("hello wORLD-wide it's"), "Hello World-Wide It's");
    EXPECT_EQ(base::uppercase(Grin + "x"), Grin + "X");
}

TEST(Text, TrimsUnicodeWhitespaceAndNewlines) {
    struct Case {
        std::string text, trimmed;
    } cases[] = {
        {"  a b \n\t", "a b"}, {"\xC2\xA0x\xE2\x80\xA8", "x"},  // no-break space, line separator
        {"\r\n", ""},          {"", ""},
        {Grin, Grin},
    };
    for (const auto& c : cases) EXPECT_EQ(base::trimWhitespaceAndNewlines(c.text), c.trimmed) << c.text;
}

TEST(Text, PrefixSuffixAndContainsWithThePlatformsEmptyRule) {
    EXPECT_TRUE(base::hasPrefix("https://x", "https"));
    EXPECT_FALSE(base::hasPrefix("http", "https"));
    EXPECT_TRUE(base::hasSuffix("log.txt", ".txt"));
    EXPECT_FALSE(base::hasPrefix("abc", ""));
    EXPECT_FALSE(base::hasSuffix("abc", ""));
    EXPECT_FALSE(base::contains("abc", ""));

    EXPECT_TRUE(base::contains("Processing did not happen.", "did not"));
    EXPECT_FALSE(base::contains("Processing", "PROCESS"));
    EXPECT_TRUE(base::contains("Processing", "PROCESS", base::CaseSensitivity::Insensitive));
    EXPECT_TRUE(base::contains("STRASSE",
                               "stra\xC3\x9F"
                               "e",
                               base::CaseSensitivity::Insensitive));
    EXPECT_FALSE(base::contains("lpar01", "lpar02", base::CaseSensitivity::Insensitive));
}

TEST(Text, SplitJoinAndReplace) {
    using V = std::vector<std::string>;
    EXPECT_EQ(base::split("a,,b", ","), (V{"a", "", "b"}));
    EXPECT_EQ(base::split("", ","), (V{""}));
    EXPECT_EQ(base::split("a,b,", ","), (V{"a", "b", ""}));
    EXPECT_EQ(base::split("1::2::3", "::"), (V{"1", "2", "3"}));
    EXPECT_EQ(base::split("abc", ""), (V{"abc"}));
    EXPECT_EQ(base::join(base::split("8.0.2", "."), "-"), "8-0-2");
    EXPECT_EQ(base::join({}, ","), "");

    EXPECT_EQ(base::replaceOccurrences("\"quoted\" \"text\"", "\"", ""), "quoted text");
    EXPECT_EQ(base::replaceOccurrences("aaa", "aa", "b"), "ba");
    EXPECT_EQ(base::replaceOccurrences("abc", "", "x"), "abc");
    EXPECT_EQ(base::replaceOccurrences("0x1A0x", "0x", ""), "1A");
}

TEST(Text, NumericCompareOrdersVersionTexts) {
    using R = base::ComparisonResult;
    struct Case {
        const char *a, *b;
        R result;
    } cases[] = {
        {"8.0", "7.1.2", R::Descending},   {"7.1.2", "8.0", R::Ascending},
        {"8.0", "8.0", R::Same},           {"1.10", "1.9", R::Descending},
        {"10.3.1", "10.3", R::Descending}, {"8", "8.0", R::Ascending},
        {"a2", "a10", R::Ascending},       {"007", "7", R::Same},
        {"abc", "abd", R::Ascending},      {"", "1", R::Ascending},
    };
    for (const auto& c : cases) EXPECT_EQ(base::compareNumeric(c.a, c.b), c.result) << c.a << " vs " << c.b;
}

TEST(Text, PercentEncodingRoundTripsAndRejectsBadEscapes) {
    std::string text = "a b&c=d/" + EAcute + "~";
    std::string encoded = base::addingPercentEncoding(text, base::AllowedCharacters::unreserved());
    EXPECT_EQ(encoded, "a%20b%26c%3Dd%2F%C3%A9~");
    EXPECT_EQ(base::removingPercentEncoding(encoded), text);
    EXPECT_EQ(base::addingPercentEncoding("q=a b&x/y?", base::AllowedCharacters::urlQuery()), "q=a%20b&x/y?");
    EXPECT_EQ(base::addingPercentEncoding("a/b?c", base::AllowedCharacters::urlPath()), "a/b%3Fc");
    EXPECT_EQ(base::addingPercentEncoding("..", base::AllowedCharacters("")), "%2E%2E");
    EXPECT_EQ(base::addingPercentEncoding("fe80::1%en0", base::AllowedCharacters::unreserved().adding(":")),
              "fe80::1%25en0");

    EXPECT_EQ(base::removingPercentEncoding("%2b+%41"), "++A");
    for (const char* bad : {"%", "%4", "%zz", "abc%G1", "%C3", "%FF%FE"})
        EXPECT_EQ(base::removingPercentEncoding(bad), std::nullopt) << bad;
}

TEST(Text, OnlyWellFormedUTF8IsValid) {
    struct Case {
        std::string text;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {EAcute + "\xE2\x82\xAC\xF0\x9F\x98\x80", true},  // two, three and four bytes
        {"\xC3", false},                                  // cut short
        {"\xE2\x82", false},
        {"\xC0\xAF", false},          // overlong
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
        {"a\x80"
         "b",
         false},  // a lone continuation byte
        {"\xFF", false},
    };
    for (const auto& c : cases) EXPECT_EQ(base::isValidUTF8(c.text), c.valid) << testing::PrintToString(c.text);
}

TEST(Text, IntegerValuesReadAsThePlatformReadsThem) {
    struct Case {
        std::string text;
        long long value;
    } cases[] = {
        {"42", 42},
        {"  42abc", 42},
        {"\t\n-7", -7},
        {"+5", 5},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"3.9", 3},
        {"\xC2\xA0"
         "12",
         12},
        {"1 2", 1},
        {"99999999999999999999", LLONG_MAX},
        {"-99999999999999999999", LLONG_MIN},
        {"-9223372036854775808", LLONG_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(base::integerValue(c.text), c.value) << c.text;
    EXPECT_EQ(base::intValue("99999999999"), INT_MAX);
    EXPECT_EQ(base::intValue("-99999999999"), INT_MIN);
    EXPECT_EQ(base::intValue(" 17 apples"), 17);
}

TEST(Text, DoubleValuesReadAsThePlatformReadsThem) {
    struct Case {
        std::string text;
        double value;
    } cases[] = {
        {"1403010203.123456", 1403010203.123456},
        {" 3.5e2x", 350},
        {"1e", 1},
        {".5", 0.5},
        {"-.5", -0.5},
        {".", 0},
        {"abc", 0},
        {"1,5", 1},  // the decimal point is always "."
        {"+2.25E-2", 0.0225},
        {"1e-400", 0},
        {"0." + std::string(400, '0') + "1", 0},  // underflows without an exponent
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(base::doubleValue(c.text), c.value) << c.text;
    EXPECT_EQ(base::doubleValue("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(base::doubleValue("-1e400"), -std::numeric_limits<double>::infinity());
    DefaultLocale german("de_DE");
    EXPECT_DOUBLE_EQ(base::doubleValue("2.5"), 2.5);
}

}  // namespace
