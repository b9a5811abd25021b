#pragma once
// Points in time as the platform keeps them: seconds since 1970-01-01 00:00 UTC in a double, read
// from the wall clock with microsecond resolution; and ICU date formatting with patterns or styles.

#include "Platform/Foundation/Object.h"

#include <compare>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace base {

class Date {
public:
    constexpr Date() = default;
    constexpr explicit Date(double secondsSince1970) : seconds_(secondsSince1970) {}
    static constexpr Date fromTimeIntervalSince1970(double seconds) { return Date(seconds); }
    // The current time, from the installed provider or else the system's wall clock.
    static Date now();

    constexpr double timeIntervalSince1970() const { return seconds_; }
    constexpr double timeIntervalSince(Date other) const { return seconds_ - other.seconds_; }
    double timeIntervalSinceNow() const { return timeIntervalSince(now()); }
    constexpr Date addingTimeInterval(double seconds) const { return Date(seconds_ + seconds); }

    constexpr auto operator<=>(const Date&) const = default;
    constexpr bool operator==(const Date&) const = default;

    // "2001-01-01 00:00:00 +0000": the platform's description, always in UTC; a date the calendar
    // cannot name is the bare number ("1e+300", "nan", "+inf").
    std::string description() const;

private:
    double seconds_ = 0;
};

// Seconds since 1970 as a provider answers them. The virtual clock of the tests installs one;
// an empty provider restores the system clock. Safe to call from any thread.
using NowProvider = std::function<double()>;
void setNowProvider(NowProvider provider);
// The system's wall clock, microsecond resolution, whatever provider is installed.
double systemTimeIntervalSince1970();

enum class DateFormatterStyle { None, Short, Medium, Long, Full };

// Formats and parses dates with an ICU pattern ("yyyy-MM-dd HH:mm:ss") or with date and time styles;
// whichever was set last is used. Parsing is strict and must consume the whole text. The formatter
// may be shared between threads.
class DateFormatter final : public Object {
public:
    DateFormatter();
    ~DateFormatter() override;

    void setDateFormat(std::string pattern);
    std::string dateFormat() const;
    void setDateStyle(DateFormatterStyle style);
    void setTimeStyle(DateFormatterStyle style);
    DateFormatterStyle dateStyle() const;
    DateFormatterStyle timeStyle() const;

    // An ICU locale id ("en_US", "de_DE"). Unset, a fixed pattern formats in "en_US_POSIX" and the
    // styles in the process's locale.
    void setLocale(std::string localeIdentifier);
    std::string locale() const;

    // An ICU time-zone id ("UTC", "Europe/Paris", "GMT+02:00"); answers false, keeping the zone,
    // for an id ICU does not know. Unset, the process's time zone applies.
    bool setTimeZone(const std::string& identifier);
    std::string timeZone() const;

    // The empty text when both styles are none, as on the platform, and for a date ICU's calendar
    // does not reach (more than some 5.8 million years from 1970, or not a number).
    std::string stringFromDate(Date date) const;
    // None when the text does not match the whole pattern.
    std::optional<Date> dateFromString(std::string_view text) const;

private:
    struct Engine;
    Engine* engineLocked() const;

    mutable std::mutex mutex_;
    std::optional<std::string> pattern_;
    DateFormatterStyle dateStyle_ = DateFormatterStyle::None;
    DateFormatterStyle timeStyle_ = DateFormatterStyle::None;
    std::optional<std::string> locale_;
    std::optional<std::string> timeZone_;
    mutable std::unique_ptr<Engine> engine_;  // rebuilt after any setting changes
};

}  // namespace base
