#include "Wakro/ZKSupport.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UIKit/Screen.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>

namespace zk {

namespace {

constexpr double EarliestCalendarSecond = -62135596800;  // 0001-01-01 00:00:00 UTC
constexpr double LatestCalendarSecond = 253402300799;    // 9999-12-31 23:59:59 UTC

// The date's whole seconds for the C library's calendar. A double beyond time_t (or NaN) has no
// defined conversion, and one past what the calendar's int year holds has no parts, so a date
// outside years 1 to 9999 reads as the nearer end and NaN as 1970.
std::time_t calendarSeconds(base::Date date) {
    double whole = std::floor(date.timeIntervalSince1970());
    if (std::isnan(whole)) return 0;
    return static_cast<std::time_t>(std::clamp(whole, EarliestCalendarSecond, LatestCalendarSecond));
}

}  // namespace

std::string localizedString(const std::string& key, const std::string& defaultValue) {
    // The table is read once per bundle folder (tests point the main bundle elsewhere).
    static std::map<std::string, base::Value> tables;
    auto bundle = base::Bundle::mainBundle();
    auto& table = tables[bundle->bundlePath()];
    if (table.is_null()) {
        table = base::Value::object();
        if (auto path = bundle->pathForResource("Localizable", "json")) {
            if (auto text = base::FileManager::defaultManager()->contentsAtPath(*path)) {
                if (auto value = base::parseJSON(*text); value && value->is_object()) table = *value;
            }
        }
    }
    return base::stringFor(table, key).value_or(defaultValue);
}

DateParts LocalCalendar::components(base::Date date) const {
    tzset();
    std::time_t seconds = calendarSeconds(date);
    std::tm local{};
    localtime_r(&seconds, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

base::Date LocalCalendar::dateFromComponents(const DateParts& parts) const {
    tzset();
    std::tm local{};
    local.tm_year = parts.year - 1900;
    local.tm_mon = parts.month - 1;
    local.tm_mday = parts.day;
    local.tm_hour = parts.hour;
    local.tm_min = parts.minute;
    local.tm_sec = parts.second;
    local.tm_isdst = -1;
    return base::Date(static_cast<double>(std::mktime(&local)));
}

base::Date LocalCalendar::addingDays(base::Date date, int days) const {
    auto parts = components(date);
    double seconds = date.timeIntervalSince1970();
    double fraction = std::isfinite(seconds) ? seconds - std::floor(seconds) : 0;
    parts.day += days;
    return dateFromComponents(parts).addingTimeInterval(fraction);
}

bool localeUsesTwelveHourClock() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status) || !generator) return false;
    icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("j"), status);
    if (U_FAILURE(status)) return false;
    std::string text;
    pattern.toUTF8String(text);
    return text.find('a') != std::string::npos;
}

std::string currentLocaleIdentifier() { return icu::Locale::getDefault().getName(); }

int mainScreenHeight() { return static_cast<int>(ui::Screen::mainScreen()->bounds().size.height); }

}  // namespace zk
