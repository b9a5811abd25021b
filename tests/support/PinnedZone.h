#pragma once
// The process's ICU locale and time zone, pinned for one test and put back after it: dates then
// format the same on every machine.

#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace testsupport {

class PinnedZone {
public:
    PinnedZone(const char* locale, const char* zone)
        : locale_(icu::Locale::getDefault()), zone_(icu::TimeZone::createDefault()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(locale), status);
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(zone));
    }
    ~PinnedZone() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(locale_, status);
        icu::TimeZone::adoptDefault(zone_);
    }
    PinnedZone(const PinnedZone&) = delete;
    PinnedZone& operator=(const PinnedZone&) = delete;

private:
    icu::Locale locale_;
    icu::TimeZone* zone_;
};

}  // namespace testsupport
