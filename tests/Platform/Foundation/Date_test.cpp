/*
 * Checks how moments held as seconds since 1970 are computed, described, formatted and parsed. The
 * formatter tests set a zone, a locale and a pattern or styles first and convert afterwards,
 * because a conversion uses the settings in force at that moment. Many go both ways, from number
 * to text and back, so that formatting and parsing are held to the same rules. The clock behind
 * Date::now() is shared by the whole process, so the tests that replace it use a fixture that puts
 * the system clock back.
 */
#include "Platform/Foundation/Date.h"
#include "tests/support/PinnedZone.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

using base::Date;
using base::DateFormatter;
using Style = base::DateFormatterStyle;

constexpr double November14 = 1700000000.123;  // 2023-11-14 22:13:20.123 UTC

using ProcessSettings = testsupport::PinnedZone;

class DateNow : public ::testing::Test {
protected:
    // Runs even after a failed assertion. A provider left installed could be called by a later
    // test, after the locals it captured by reference are gone.
    void TearDown() override { base::setNowProvider(nullptr); }
};

TEST(Date, ArithmeticAndComparison) {
    // These values are exact in binary, so the sums can be compared with EXPECT_EQ and no
    // tolerance.
    Date start(1000.25);
    Date later = start.addingTimeInterval(1.5);
    EXPECT_EQ(later.timeIntervalSince1970(), 1001.75);
    EXPECT_EQ(later.timeIntervalSince(start), 1.5);
    EXPECT_EQ(start.timeIntervalSince(later), -1.5);
    EXPECT_LT(start, later);
    EXPECT_EQ(later.addingTimeInterval(-1.5), start);
    EXPECT_EQ(Date::fromTimeIntervalSince1970(5), Date(5));
    EXPECT_EQ(Date(0).description(), "1970-01-01 00:00:00 +0000");
    EXPECT_EQ(Date(November14).description(), "2023-11-14 22:13:20 +0000");
    // Seconds are rounded down, not towards zero: -0.5 belongs to second -1, the last of 1969.
    // Truncation would give second 0 and print 1970.
    EXPECT_EQ(Date(-0.5).description(), "1969-12-31 23:59:59 +0000");
}

// Dates no calendar can name (a damaged file, a hostile value) describe and format without
// converting an out-of-range double to time_t.
TEST(Date, DatesBeyondTheCalendarDescribeAsTheirNumberAndFormatAsNothing) {
    constexpr double Inf = std::numeric_limits<double>::infinity();
    DateFormatter formatter;
    ASSERT_TRUE(formatter.setTimeZone("UTC"));
    formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
    // The tiny values test rounding: 1e-300 falls in second 0, -1e-300 in second -1. At the top,
    // 2^63-1 has no double of its own and rounds to 2^63, so a range check has to refuse 2^63
    // itself, while -2^63 still fits.
    struct Case {
        double seconds;
        const char* description;
        const char* formatted;
    } cases[] = {
        {November14, "2023-11-14 22:13:20 +0000", "2023-11-14 22:13:20"},
        {1e-300, "1970-01-01 00:00:00 +0000", "1970-01-01 00:00:00"},
        {-1e-300, "1969-12-31 23:59:59 +0000", "1969-12-31 23:59:59"},
        {1e12, "33658-09-27 01:46:40 +0000", "33658-09-27 01:46:40"},
        {1e17, "1e+17", ""},            // a time_t, but past the calendar's int year
        {-0x1p63, "-9.22337e+18", ""},  // the earliest time_t
        {0x1p63, "9.22337e+18", ""},    // the first second past the latest
        {1e300, "1e+300", ""},
        {-1e300, "-1e+300", ""},
        {std::numeric_limits<double>::max(), "1.79769e+308", ""},
        {Inf, "+inf", ""},
        {-Inf, "-inf", ""},
        {std::nan(""), "nan", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Date(c.seconds).description(), c.description) << c.seconds;
        EXPECT_EQ(formatter.stringFromDate(Date(c.seconds)), c.formatted) << c.seconds;
    }
}

TEST_F(DateNow, NowFollowsTheInstalledProviderAndFallsBackToTheSystemClock) {
    double fake = 1234.567891;
    // Captured by reference, so adding to fake moves the clock without installing a provider
    // again.
    base::setNowProvider([&] { return fake; });
    EXPECT_EQ(Date::now().timeIntervalSince1970(), 1234.567891);
    fake += 10;
    EXPECT_EQ(Date::now().timeIntervalSince1970(), 1244.567891);
    // Positive for a date ahead of the clock: 5.432109 seconds here.
    EXPECT_DOUBLE_EQ(Date(1250).timeIntervalSinceNow(), 1250 - 1244.567891);

    base::setNowProvider(nullptr);
    double system = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(Date::now().timeIntervalSince1970(), system, 1.0);
}

TEST_F(DateNow, ProviderMayBeReplacedWhileOtherThreadsReadTheTime) {
    std::atomic<bool> stop{false};
    // Counted so that the test cannot stop before the readers have really run; the 2000
    // replacements might be over before the threads start.
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                double now = Date::now().timeIntervalSince1970();
                // The three possible answers: 1.0 or 2.0 from an installed provider, or the system
                // time, far above 1e9, while there is none.
                EXPECT_TRUE(now == 1.0 || now == 2.0 || now > 1e9);
                ++reads;
            }
        });
    }
    for (int i = 0; i < 2000; ++i) {
        // Cycles through 1.0, 2.0 and no provider. The last round, 1999, leaves the 2.0 provider
        // installed, which TearDown removes.
        if (i % 3 == 2)
            base::setNowProvider(nullptr);
        else
            base::setNowProvider([i] { return i % 3 == 0 ? 1.0 : 2.0; });
    }
    while (reads < 1000) std::this_thread::yield();
    stop = true;
    for (auto& reader : readers) reader.join();
}

TEST(DateFormatter, FixedPatternsInUTC) {
    DateFormatter formatter;
    ASSERT_TRUE(formatter.setTimeZone("UTC"));
    // HH keeps 22 where hh counts to twelve and gives 10. SSS takes the milliseconds, the quoted T
    // is copied as it stands, and ZZZZZ writes a zero offset as Z.
    struct Case {
        const char* pattern;
        double seconds;
        const char* text;
    } cases[] = {
        {"yyyy-MM-dd HH:mm:ss", 0, "1970-01-01 00:00:00"},
        {"yyyy-MM-dd HH:mm:ss", November14, "2023-11-14 22:13:20"},
        {"dd/MM/yyyy", November14, "14/11/2023"},
        {"hh:mm dd/MM", November14, "10:13 14/11"},
        {"yyyy-MM-dd'T'HH:mm:ss.SSSZZZZZ", November14, "2023-11-14T22:13:20.123Z"},
        {"EEE, d MMM yyyy", November14, "Tue, 14 Nov 2023"},
    };
    for (const auto& c : cases) {
        formatter.setDateFormat(c.pattern);
        EXPECT_EQ(formatter.stringFromDate(Date(c.seconds)), c.text) << c.pattern;
    }
}

TEST(DateFormatter, ISOTextRoundTripsWithFractionalSeconds) {
    DateFormatter formatter;
    formatter.setDateFormat("yyyy-MM-dd'T'HH:mm:ss.SSSZZZZZ");
    // The same moment in three zones: 22:13 UTC is 23:13 in Paris in winter and 18:43 in St.
    // John's, whose half-hour offset shows that minutes are shifted too.
    struct Case {
        const char* zone;
        const char* text;
    } cases[] = {
        {"UTC", "2023-11-14T22:13:20.123Z"},
        {"Europe/Paris", "2023-11-14T23:13:20.123+01:00"},
        {"America/St_Johns", "2023-11-14T18:43:20.123-03:30"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(formatter.setTimeZone(c.zone));
        EXPECT_EQ(formatter.stringFromDate(Date(November14)), c.text) << c.zone;
        auto parsed = formatter.dateFromString(c.text);
        ASSERT_TRUE(parsed) << c.text;
        // Near 1.7e9 neighbouring doubles lie about 2.4e-7 apart, so the tolerance allows for
        // rounding but would still catch a lost millisecond.
        EXPECT_NEAR(parsed->timeIntervalSince1970(), November14, 1e-6) << c.zone;
    }
    // Any zone's offset in the text decides, whatever the formatter's own zone.
    formatter.setTimeZone("UTC");
    auto fromParis = formatter.dateFromString("2023-11-14T23:13:20.123+01:00");
    ASSERT_TRUE(fromParis);
    EXPECT_NEAR(fromParis->timeIntervalSince1970(), November14, 1e-6);
}

TEST(DateFormatter, QuotedZIsALiteralReadInTheFormattersZone) {
    DateFormatter formatter;
    formatter.setDateFormat("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'");
    // With Z as mere text there is no offset to read, so 10:20:30.5 is Tokyo time and nine hours
    // come off.
    formatter.setTimeZone("Asia/Tokyo");
    auto parsed = formatter.dateFromString("2014-03-05T10:20:30.500Z");
    ASSERT_TRUE(parsed);
    EXPECT_DOUBLE_EQ(parsed->timeIntervalSince1970(), 1393982430.5);  // 01:20:30.5 UTC
}

TEST(DateFormatter, StrictParsingRefusesWhatDoesNotMatchTheWholePattern) {
    DateFormatter formatter;
    formatter.setTimeZone("UTC");
    formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
    // Shows that the pattern does accept good text, so the refusals below are due to their input.
    ASSERT_TRUE(formatter.dateFromString("2023-11-14 22:13:20"));
    // A lenient calendar would roll some of these over, turning 30 February into 2 March and 25:00
    // into 01:00 the next day.
    for (const char* bad : {"", "2023-11-14", "2023-13-01 00:00:00", "2023-02-30 00:00:00", "2023-11-14 25:00:00",
                            "2023-11-14 22:13:20 tail", "yesterday", "2023/11/14 22:13:20"})
        EXPECT_FALSE(formatter.dateFromString(bad)) << bad;
}

TEST(DateFormatter, FixedPatternDefaultsToPOSIXLocaleAndTheProcessTimeZone) {
    ProcessSettings settings("ar_EG", "Asia/Tokyo");  // Arabic digits, and nine hours ahead of UTC
    DateFormatter formatter;
    formatter.setDateFormat("yyyy-MM-dd HH:mm MMM");
    // A pattern does not take the process's locale, so its text stays the same for every user; the
    // zone does follow the process, and second 0 reads 09:00.
    EXPECT_EQ(formatter.locale(), "en_US_POSIX");
    EXPECT_EQ(formatter.timeZone(), "Asia/Tokyo");
    EXPECT_EQ(formatter.stringFromDate(Date(0)), "1970-01-01 09:00 Jan");

    // A locale set explicitly has to survive the pattern set after it, or the month would come out
    // in English.
    formatter.setLocale("de_DE");
    formatter.setDateFormat("d. MMMM yyyy");
    EXPECT_EQ(formatter.stringFromDate(Date(0)), "1. Januar 1970");
}

TEST(DateFormatter, StylesFollowTheLocale) {
    DateFormatter formatter;
    formatter.setTimeZone("UTC");
    formatter.setLocale("en_GB");
    EXPECT_EQ(formatter.stringFromDate(Date(November14)), "");  // both styles none
    struct Case {
        Style date, time;
        const char* text;
    } cases[] = {
        {Style::Short, Style::None, "14/11/2023"},
        {Style::Medium, Style::None, "14 Nov 2023"},
        {Style::Long, Style::None, "14 November 2023"},
        {Style::Full, Style::None, "Tuesday, 14 November 2023"},
        {Style::None, Style::Short, "22:13"},
        {Style::None, Style::Medium, "22:13:20"},
        {Style::Medium, Style::Short, "14 Nov 2023, 22:13"},
    };
    for (const auto& c : cases) {
        formatter.setDateStyle(c.date);
        formatter.setTimeStyle(c.time);
        EXPECT_EQ(formatter.stringFromDate(Date(November14)), c.text);
    }
    formatter.setLocale("en_US");
    formatter.setDateStyle(Style::Medium);
    formatter.setTimeStyle(Style::None);
    EXPECT_EQ(formatter.stringFromDate(Date(November14)), "Nov 14, 2023");
    auto parsed = formatter.dateFromString("Nov 14, 2023");
    ASSERT_TRUE(parsed);
    // Text without a time means midnight in the formatter's zone: 1700000000 less the 80000
    // seconds that make up 22:13:20.
    EXPECT_EQ(parsed->timeIntervalSince1970(), 1699920000);

    // The last of pattern and styles wins.
    formatter.setDateFormat("yyyy");
    EXPECT_EQ(formatter.stringFromDate(Date(November14)), "2023");
    formatter.setDateStyle(Style::Short);
    // The time style is still None from before the pattern, so only the date comes back.
    EXPECT_EQ(formatter.stringFromDate(Date(November14)), "11/14/23");
}

TEST(DateFormatter, UnknownTimeZoneIsRefusedAndTheOldOneKept) {
    DateFormatter formatter;
    formatter.setDateFormat("HH:mm");
    ASSERT_TRUE(formatter.setTimeZone("GMT+02:00"));
    EXPECT_FALSE(formatter.setTimeZone("Mars/Olympus_Mons"));
    EXPECT_EQ(formatter.timeZone(), "GMT+02:00");
    EXPECT_EQ(formatter.stringFromDate(Date(0)), "02:00");
}

TEST(DateFormatter, OneFormatterServesSeveralThreads) {
    DateFormatter formatter;
    formatter.setTimeZone("UTC");
    formatter.setDateFormat("yyyy-MM-dd HH:mm:ss.SSS");
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // No two dates among the threads are less than a second apart, so a result mixed
                // up between threads exceeds the tolerance, which only covers the pattern's three
                // decimals.
                Date date(November14 + t * 86400 + i);
                auto back = formatter.dateFromString(formatter.stringFromDate(date));
                if (!back || std::fabs(back->timeIntervalSince1970() - date.timeIntervalSince1970()) > 1e-3) ++wrong;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
