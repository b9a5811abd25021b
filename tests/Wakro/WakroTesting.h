#pragma once
// Shared by the alarm clock's tests: its bundle, a fixed time zone and locale, a fresh home, and
// the wall-clock moments the tables speak of.

#include "Platform/Foundation/Bundle.h"
#include "Wakro/ZKSupport.h"
#include "tests/support/TempHome.h"

#include <unicode/locid.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace wakro_testing {

// Run before any date is formatted, so ICU and the C library agree on the zone.
inline const bool zoneAndLocaleChosen = [] {
    setenv("TZ", "UTC", 1);
    tzset();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("de_DE"), status);
    return true;
}();

// Seconds since 1970 of a wall-clock moment in the current zone.
inline double at(int year, int month, int day, int hour, int minute, int second = 0) {
    return zk::LocalCalendar().dateFromComponents({year, month, day, hour, minute, second}).timeIntervalSince1970();
}

class WakroTest : public testsupport::TempHomeTest {
protected:
    WakroTest() { base::Bundle::setMainBundlePath(WAKRO_BUNDLE); }
    ~WakroTest() override { base::Bundle::setMainBundlePath({}); }
};

}  // namespace wakro_testing
