#pragma once
// What the alarm clock's classes share: its texts by short key, the user's calendar, the clock
// style of the locale, and the main screen's height as the drawn views choose their geometry by it.

#include "Platform/Foundation/Date.h"

#include <string>

namespace zk {

// The text of the key in the app bundle's "Localizable.json", or the default.
std::string localizedString(const std::string& key, const std::string& defaultValue = {});

// The parts of a moment in the user's calendar and time zone (read afresh at every call, so the
// calendar follows changes of the zone).
struct DateParts {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class LocalCalendar {
public:
    // A date before year 1 or after 9999 has the parts of the nearer end; NaN those of 1970-01-01
    // 00:00 UTC.
    DateParts components(base::Date date) const;
    // The moment of those parts; a wall-clock time a daylight-saving change skips or repeats
    // resolves as the system's calendar does.
    base::Date dateFromComponents(const DateParts& parts) const;
    // The same wall-clock time `days` calendar days later.
    base::Date addingDays(base::Date date, int days) const;
};

// Whether the process's locale writes times with a 12-hour clock (its "j" pattern has "a").
bool localeUsesTwelveHourClock();

// The ICU name of the process's locale ("de_DE").
std::string currentLocaleIdentifier();

// The main screen's bounds height as whole points.
int mainScreenHeight();
// The line the drawn views log for a screen height they have no geometry for.
inline constexpr const char* InvalidScreenHeightMessage = "screenHeight invalid";

}  // namespace zk
