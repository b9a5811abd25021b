#include "Platform/Foundation/RegularExpression.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using base::RegularExpression;

// The SDK's server-address pattern, character for character.
const std::string ServerAddressPattern =
    R"re(^(?:(https?):\/\/)(?:\S+(?::\S*)?@)?(?:(?:[1-9]\d?|1\d\d|2[01]\d|22[0-3])(?:\.(?:1?\d{1,2}|2[0-4]\d|25[0-5])){2}(?:\.(?:[1-9]\d?|1\d\d|2[0-4]\d|25[0-4]))|(?:(?:[a-z\x{00a1}-\x{ffff}0-9]+-?)*[a-z\x{00a1}-\x{ffff}0-9]+)(?:\.(?:[a-z\x{00a1}-\x{ffff}0-9]+-?)*[a-z\x{00a1}-\x{ffff}0-9]+)*(?:\.(?:[a-z\x{00a1}-\x{ffff}]{2,})))(?::\d{2,5})?(?:\/[^\s]*)?$)re";

// Accepted when the first match starts at the first character and covers the whole text.
bool wholeMatch(const RegularExpression& regex, const std::string& text) {
    auto match = regex.firstMatch(text);
    return match && match->range().location == 0 && match->range().length == base::utf16Length(text);
}

TEST(RegularExpression, ServerAddressPatternAcceptsAndRefusesAddresses) {
    ASSERT_EQ(ServerAddressPattern.size(), 347u);
    auto sensitive = RegularExpression::make(ServerAddressPattern);
    auto insensitive = RegularExpression::make(ServerAddressPattern, base::RegularExpressionCaseInsensitive);
    ASSERT_TRUE(sensitive && insensitive);

    struct Case {
        std::string address;
        bool accepted;  // case-sensitive, as the SDK compiles it
        bool acceptedIgnoringCase;
    } cases[] = {
        {"http://example.com", true, true},
        {"https://example.com", true, true},
        {"https://qa.example.co.uk/api/v2?x=1#top", true, true},
        {"https://my-host.example.org:8443/path", true, true},
        {"https://user:secret@example.com", true, true},
        {"https://user@example.com:12345", true, true},
        {"http://10.0.0.1:8080/api", true, true},
        {"http://1.2.3.254", true, true},
        {"http://223.255.255.1", true, true},
        {"https://b\xC3\xBC"
         "cher.de",
         true, true},                                                                           // IDN label
        {"https://\xE4\xBE\x8B\xE3\x81\x88.\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", true, true},  // IDN top level
        {"HTTPS://EXAMPLE.COM", false, true},
        {"https://Example.com", false, true},
        {"ftp://example.com", false, false},
        {"example.com", false, false},
        {"//example.com", false, false},
        {"https://", false, false},
        {"", false, false},
        {"http://localhost", false, false},     // no dot
        {"http://example.c", false, false},     // one-letter top level
        {"http://example.123", false, false},   // digits in the top level
        {"http://-example.com", false, false},  // label starting with a hyphen
        {"http://0.1.2.3", false, false},
        {"http://224.0.0.1", false, false},
        {"http://1.2.3.255", false, false},
        {"http://1.2.3.0", false, false},
        {"http://example.com:1", false, false},
        {"http://example.com:123456", false, false},
        {"http://exa mple.com", false, false},
        {"http://example.com/a b", false, false},
        {"http://example.com ", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wholeMatch(*sensitive, c.address), c.accepted) << c.address;
        EXPECT_EQ(wholeMatch(*insensitive, c.address), c.acceptedIgnoringCase) << c.address;
    }
}

TEST(RegularExpression, RunawaySearchStopsWithAnErrorInsteadOfHanging) {
    auto regex = RegularExpression::make(ServerAddressPattern);
    ASSERT_TRUE(regex);
    // Nested repetition over a long label that fails at its end: exponential without a limit.
    std::string hostile = "http://" + std::string(40, 'a') + "!";
    base::ErrorPtr error;
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(regex->firstMatch(hostile, &error));
    // The limit counts the matcher's steps, not real time, so a loaded machine takes longer; without
    // it this search would run for hours.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "RegularExpressionErrorDomain");

    // A long valid address still matches.
    std::string longHost = "https://" + std::string(200, 'a') + ".example.com/" + std::string(2000, 'p');
    base::ErrorPtr none;
    EXPECT_TRUE(regex->firstMatch(longHost, &none));
    EXPECT_FALSE(none);
}

TEST(RegularExpression, InvalidPatternAnswersNoneWithAnError) {
    for (const char* pattern : {"(", "[a-", "a{2,1}", "\\x{110000}", "*a"}) {
        base::ErrorPtr error;
        EXPECT_EQ(RegularExpression::make(pattern, 0, &error), nullptr) << pattern;
        ASSERT_TRUE(error) << pattern;
        EXPECT_EQ(error->domain(), base::CocoaErrorDomain);
        EXPECT_EQ(error->code(), 2048);
        EXPECT_EQ(base::stringFor(error->userInfo(), "NSInvalidValue"), pattern);
    }
    EXPECT_EQ(RegularExpression::make("("), nullptr);  // no error place: still no throw
}

TEST(RegularExpression, OptionsChangeWhatMatches) {
    struct Case {
        const char* pattern;
        unsigned options;
        std::string text;
        std::size_t matches;
    } cases[] = {
        {"abc", 0, "ABC abc", 1},
        {"abc", base::RegularExpressionCaseInsensitive, "ABC abc", 2},
        {"^b", 0, "a\nb\nb", 0},
        {"^b", base::RegularExpressionAnchorsMatchLines, "a\nb\nb", 2},
        {"a.b", 0, "a\nb", 0},
        {"a.b", base::RegularExpressionDotMatchesLineSeparators, "a\nb", 1},
        {"a.b", base::RegularExpressionIgnoreMetacharacters, "axb a.b", 1},
        {"a b # letters", base::RegularExpressionAllowCommentsAndWhitespace, "ab", 1},
        {"^\\d{10}\\.\\d{6}$", 0, "1403010203.123456", 1},
        {"^\\d{10}\\.\\d{6}$", 0, "QRNFrameworkAssets", 0},
    };
    for (const auto& c : cases) {
        auto regex = RegularExpression::make(c.pattern, c.options);
        ASSERT_TRUE(regex) << c.pattern;
        EXPECT_EQ(regex->numberOfMatches(c.text), c.matches) << c.pattern << " in " << c.text;
    }
}

TEST(RegularExpression, MatchesReportUTF16RangesAndUTF8Groups) {
    const std::string grin = "\xF0\x9F\x98\x80";
    std::string text = grin + " h\xC3\xA9llo=1 w\xC3\xB6rld=22 x=";
    auto regex = RegularExpression::make("(\\w+)=(\\d+)?");
    ASSERT_TRUE(regex);
    EXPECT_EQ(regex->numberOfCaptureGroups(), 2u);

    auto all = regex->matches(text);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].range(), (base::TextRange{3, 7}));  // the emoji before it counts two units
    EXPECT_EQ(all[0].text(), "h\xC3\xA9llo=1");
    EXPECT_EQ(all[0].range(1), (base::TextRange{3, 5}));
    EXPECT_EQ(all[1].text(1), "w\xC3\xB6rld");
    EXPECT_EQ(all[1].text(2), "22");
    EXPECT_EQ(base::utf16Substring(text, all[1].range(2).location, all[1].range(2).length), "22");
    EXPECT_FALSE(all[2].range(2).found());  // the optional group took no part
    EXPECT_EQ(all[2].text(2), "");
    EXPECT_FALSE(all[2].range(7).found());

    auto first = regex->firstMatch(text);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->range(), all[0].range());
    EXPECT_FALSE(regex->firstMatch("no pairs here"));
    EXPECT_EQ(regex->numberOfMatches(""), 0u);
}

TEST(RegularExpression, ReplacesEveryMatchWithTheTemplate) {
    auto mail = RegularExpression::make("(\\w+)@(\\w+)");
    ASSERT_TRUE(mail);
    struct Case {
        std::string templ, result;
    } cases[] = {
        {"$2 at $1", "[b at a] [d at c]"},
        {"<$0>", "[<a@b>] [<c@d>]"},
        {"$10", "[a0] [c0]"},  // only group 1 exists, so "$10" is group 1 then "0"
        {"\\$1", "[$1] [$1]"},
        {"$", "[$] [$]"},
        {"$9", "[] []"},
    };
    for (const auto& c : cases) EXPECT_EQ(mail->replacingMatches("[a@b] [c@d]", c.templ), c.result) << c.templ;

    auto optional = RegularExpression::make("(x)?y");
    ASSERT_TRUE(optional);
    EXPECT_EQ(optional->replacingMatches("y xy \xC3\xA9y", "[$1]"), "[] [x] \xC3\xA9[]");
    EXPECT_EQ(optional->replacingMatches("none", "[$1]"), "none");
}

}  // namespace
