/*
 * Reads the current time through a replaceable hook, and turns times into text and back through
 * ICU. The hook sits in a slot guarded by a mutex, with an atomic flag beside it that lets
 * Date::now() skip the lock while no hook is set. The formatter's setters only record settings and
 * discard the cached ICU engine; the next call that needs one builds it again from whatever is
 * then set. One mutex per formatter covers both the settings and the engine, and it stays held
 * while ICU formats or parses.
 */
#include "Platform/Foundation/Date.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace base {

namespace {

std::mutex& providerMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const NowProvider>& providerSlot() {
    static auto& slot =
        *new std::shared_ptr<const NowProvider>;  // never destroyed: threads read it while the process quits
    return slot;
}

// Whether a hook is set: every record reads the time, and without a hook it needs no lock.
std::atomic<bool> providerInstalled{false};

icu::DateFormat::EStyle icuStyle(DateFormatterStyle style) {
    switch (style) {
        case DateFormatterStyle::None: return icu::DateFormat::kNone;
        case DateFormatterStyle::Short: return icu::DateFormat::kShort;
        case DateFormatterStyle::Medium: return icu::DateFormat::kMedium;
        case DateFormatterStyle::Long: return icu::DateFormat::kLong;
        case DateFormatterStyle::Full: return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kNone;
}

// ICU answers an unrecognised identifier with its "unknown" zone rather than with null, so the id
// of the result has to be compared as well.
std::unique_ptr<icu::TimeZone> knownTimeZone(const std::string& identifier) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(identifier)));
    icu::UnicodeString id;
    if (!zone || zone->getID(id) == icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID)) return nullptr;
    return zone;
}

// The whole seconds at or before `seconds`, when a time_t can hold them: converting any other
// double (NaN, infinities, 1e300) is undefined.
std::optional<std::time_t> wholeSeconds(double seconds) {
    // Floor rather than a plain cast, which rounds toward zero: -0.5 becomes -1, the second that
    // contains it, not 0.
    double whole = std::floor(seconds);
    constexpr double lowest = static_cast<double>(std::numeric_limits<std::time_t>::min());  // -2^63, exact
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // upper bound is exclusive at 2^63, because the largest time_t has no exact double and would
    // round up to that value.
    if (!(whole >= lowest && whole < -lowest)) return std::nullopt;
    return static_cast<std::time_t>(whole);
}

}  // namespace

Date Date::now() {
    if (!providerInstalled.load(std::memory_order_acquire)) return Date(systemTimeIntervalSince1970());
    std::shared_ptr<const NowProvider> provider;
    {
        std::lock_guard lock(providerMutex());
        // The copied pointer keeps the provider alive through the call below even if another
        // thread replaces it meanwhile.
        provider = providerSlot();
    }
    // Called outside the lock so that a provider may itself read or replace the hook.
    if (provider && *provider) return Date((*provider)());
    // Reached when the hook was removed between the check of the flag and the lock.
    return Date(systemTimeIntervalSince1970());
}

void setNowProvider(NowProvider provider) {
    // An empty function is stored as a null pointer, so the flag and the slot agree on whether a
    // hook exists.
    auto next = provider ? std::make_shared<const NowProvider>(std::move(provider)) : nullptr;
    std::lock_guard lock(providerMutex());
    // The flag changes before the slot does, but a reader that sees it set must still take the
    // mutex held here, and so finds the slot already updated.
    providerInstalled.store(next != nullptr, std::memory_order_release);
    providerSlot() = std::move(next);
}

double systemTimeIntervalSince1970() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(since).count()) / 1e6;
}

std::string Date::description() const {
    // NaN is neither above nor below zero, so it falls through both comparisons to "nan".
    if (!std::isfinite(seconds_)) return seconds_ > 0 ? "+inf" : (seconds_ < 0 ? "-inf" : "nan");
    char text[64];
    auto whole = wholeSeconds(seconds_);
    std::tm parts{};
    // gmtime_r fails when the year does not fit its int field, which can happen for seconds a
    // time_t still holds.
    if (!whole || !gmtime_r(&*whole, &parts)) {
        // Beyond what the calendar can name: the bare number.
        std::snprintf(text, sizeof text, "%g", seconds_);
        return text;
    }
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &parts);
    return text;
}

// An Engine whose format is null is a remembered outcome, so a refused pattern is not tried again
// on each call; a null engine_ means that nothing has been built since the last change.
struct DateFormatter::Engine {
    std::unique_ptr<icu::DateFormat> format;  // null: both styles none, or a pattern ICU refused
};

DateFormatter::DateFormatter() = default;
DateFormatter::~DateFormatter() = default;

// The styles keep their values but have no effect while a pattern is set.
void DateFormatter::setDateFormat(std::string pattern) {
    std::lock_guard lock(mutex_);
    pattern_ = std::move(pattern);
    engine_.reset();
}

std::string DateFormatter::dateFormat() const {
    std::lock_guard lock(mutex_);
    if (pattern_) return *pattern_;
    // With styles, the pattern they stand for, as the platform reports it.
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(engineLocked()->format.get());
    if (!simple) return {};
    icu::UnicodeString pattern;
    std::string text;
    simple->toPattern(pattern).toUTF8String(text);
    return text;
}

// Dropping the pattern brings both styles back into force, including a time style set before the
// pattern was.
void DateFormatter::setDateStyle(DateFormatterStyle style) {
    std::lock_guard lock(mutex_);
    dateStyle_ = style;
    pattern_.reset();
    engine_.reset();
}

void DateFormatter::setTimeStyle(DateFormatterStyle style) {
    std::lock_guard lock(mutex_);
    timeStyle_ = style;
    pattern_.reset();
    engine_.reset();
}

DateFormatterStyle DateFormatter::dateStyle() const {
    std::lock_guard lock(mutex_);
    return dateStyle_;
}

DateFormatterStyle DateFormatter::timeStyle() const {
    std::lock_guard lock(mutex_);
    return timeStyle_;
}

void DateFormatter::setLocale(std::string localeIdentifier) {
    std::lock_guard lock(mutex_);
    locale_ = std::move(localeIdentifier);
    engine_.reset();
}

std::string DateFormatter::locale() const {
    std::lock_guard lock(mutex_);
    if (locale_) return *locale_;
    // The same fallback that engineLocked() applies when it builds the format.
    return pattern_ ? "en_US_POSIX" : icu::Locale::getDefault().getName();
}

bool DateFormatter::setTimeZone(const std::string& identifier) {
    // Checked before anything changes, so a refused identifier leaves both the zone and the built
    // engine as they were.
    if (!knownTimeZone(identifier)) return false;
    std::lock_guard lock(mutex_);
    timeZone_ = identifier;
    engine_.reset();
    return true;
}

std::string DateFormatter::timeZone() const {
    std::lock_guard lock(mutex_);
    if (timeZone_) return *timeZone_;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    std::string text;
    zone->getID(id).toUTF8String(text);
    return text;
}

// The caller must hold mutex_ and keep holding it while using the result, since any setter may
// destroy the engine. The process's default locale is read only when the engine is built.
DateFormatter::Engine* DateFormatter::engineLocked() const {
    if (engine_) return engine_.get();
    engine_ = std::make_unique<Engine>();
    icu::Locale locale =
        locale_ ? icu::Locale(locale_->c_str()) : (pattern_ ? icu::Locale("en_US_POSIX") : icu::Locale::getDefault());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateFormat> format;
    if (pattern_) {
        format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(*pattern_), locale, status);
    } else if (dateStyle_ != DateFormatterStyle::None || timeStyle_ != DateFormatterStyle::None) {
        format.reset(icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle_), icuStyle(timeStyle_), locale));
    }
    // The engine stays cached with its null format, which callers must check for.
    if (!format || U_FAILURE(status)) return engine_.get();
    if (timeZone_) {
        // The format takes ownership of the zone, hence the release.
        if (auto zone = knownTimeZone(*timeZone_)) format->adoptTimeZone(zone.release());
    }
    // Makes parsing refuse impossible fields, such as 30 February, instead of rolling them over
    // into March.
    format->setLenient(false);
    engine_->format = std::move(format);
    return engine_.get();
}

std::string DateFormatter::stringFromDate(Date date) const {
    std::lock_guard lock(mutex_);
    auto* format = engineLocked()->format.get();
    if (!format || !std::isfinite(date.timeIntervalSince1970())) return {};
    icu::UnicodeString out;
    // ICU counts in milliseconds: 1.5 seconds is passed as 1500.
    format->format(static_cast<UDate>(date.timeIntervalSince1970() * 1000.0), out);
    std::string text;
    out.toUTF8String(text);
    return text;
}

std::optional<Date> DateFormatter::dateFromString(std::string_view text) const {
    std::lock_guard lock(mutex_);
    auto* format = engineLocked()->format.get();
    if (!format) return std::nullopt;
    icu::UnicodeString input =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::ParsePosition position(0);
    UDate parsed = format->parse(input, position);
    // A match that stops early is refused: with "yyyy-MM-dd", "2024-01-01x" ends at index 10 of
    // 11. Empty input needs its own test, because index 0 would equal its length.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length() || input.isEmpty()) return std::nullopt;
    return Date(parsed / 1000.0);
}

}  // namespace base
