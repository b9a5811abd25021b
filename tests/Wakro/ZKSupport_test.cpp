// The alarm clock's calendar on dates no calendar can name: a damaged stored alarm date still
// has parts, and the next day after it is a real moment.

#include "Wakro/ZKSupport.h"
#include "tests/Wakro/WakroTesting.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace {

using zk::DateParts;

// Dates outside the calendar's range are moved to its nearer end before anything else is done with
// them, for the parts and for the day arithmetic alike.
TEST(LocalCalendar, DatesBeyondYearsOneTo9999ReadAsTheNearerEnd) {
    // The expected parts are UTC ones; any other zone would shift the hours and, at the ends, the
    // year.
    ASSERT_TRUE(wakro_testing::zoneAndLocaleChosen);  // UTC
    constexpr double Inf = std::numeric_limits<double>::infinity();
    constexpr double LastSecondOf9999 = 253402300799;
    constexpr double FirstSecondOfYearOne = -62135596800;
    constexpr DateParts End{9999, 12, 31, 23, 59, 59};
    constexpr DateParts Start{1, 1, 1, 0, 0, 0};
    // Parts round down, so half a second before 1970 reads 23:59:59 of the day before, while
    // addingDays keeps the fraction: -0.5 + 86400 is 86399.5. 0x1p63 is the first double too large
    // for a signed 64-bit integer. Not-a-number has no nearer end and reads as the start of 1970.
    struct Case {
        double seconds;
        DateParts parts;
        double dayLater;
    } cases[] = {
        {1700000000.5, {2023, 11, 14, 22, 13, 20}, 1700086400.5},
        {-0.5, {1969, 12, 31, 23, 59, 59}, 86399.5},
        {LastSecondOf9999, End, LastSecondOf9999 + 86400},
        {LastSecondOf9999 + 1, End, LastSecondOf9999 + 86400},
        {1e300, End, LastSecondOf9999 + 86400},
        {0x1p63, End, LastSecondOf9999 + 86400},
        {Inf, End, LastSecondOf9999 + 86400},
        {FirstSecondOfYearOne - 1, Start, FirstSecondOfYearOne + 86400},
        {-1e300, Start, FirstSecondOfYearOne + 86400},
        {-Inf, Start, FirstSecondOfYearOne + 86400},
        {std::nan(""), {1970, 1, 1, 0, 0, 0}, 86400},
    };
    zk::LocalCalendar calendar;
    for (const auto& c : cases) {
        auto parts = calendar.components(base::Date(c.seconds));
        EXPECT_EQ((std::array{parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second}),
                  (std::array{c.parts.year, c.parts.month, c.parts.day, c.parts.hour, c.parts.minute, c.parts.second}))
            << c.seconds;
        // The day is added after the date is moved into range, so 1e300 gives the last second of
        // 9999 plus 86400, one day past the end.
        EXPECT_EQ(calendar.addingDays(base::Date(c.seconds), 1).timeIntervalSince1970(), c.dayLater) << c.seconds;
    }
}

}  // namespace
