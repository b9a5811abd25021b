/*
 * Sorts HTTP outcomes, reads the wait an answer asks for and keeps one back-off state behind a
 * mutex. With failures_ at zero everything may go; otherwise requests are held until until_ is
 * reached, then ask() hands out a single probe and probeOut_ holds back the rest. A caller asks,
 * sends, classifies the status, then reports through succeeded(), failed() or, for an unsent
 * probe, probeDropped(). Each public method that touches this changing state takes the lock
 * itself, so none may call another while holding it.
 */
#include "Platform/Components/RetryClock/RetryClock.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Digest.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <random>

namespace retry {

Verdict classify(long status) {
    if (status >= 200 && status < 300) return Verdict::Success;
    // Tested before the fallback, so 408 and 429 are retried although they are 4xx. Redirects such
    // as 302 match neither test and end as a Refusal.
    if (status == 0 || status >= 500 || status == 408 || status == 429) return Verdict::Transient;
    return Verdict::Refusal;
}

namespace {

// The result is a view into the caller's text and lives no longer than it. The casts matter
// because std::isspace is undefined for negative char values.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

std::optional<long long> digits(std::string_view text) {
    // Twelve digits stay below 10^12, so the sum below cannot overflow. Empty text, a sign or a
    // decimal point also gives none.
    if (text.empty() || text.size() > 12) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
long long daysFromCivil(long long year, unsigned month, unsigned day) {
    // Years are counted from March, which puts the leap day last; January and February therefore
    // belong to the year before.
    year -= month <= 2;
    // Rounds down for negative years too, so yearOfEra stays within 0 to 399.
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // The fraction gives the days before a month counted from March: 0 for March, (153 + 2) / 5 =
    // 31 for April, 245 for November.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 is the day number of 1970-01-01 in this count. For 6 November 1994: era 4, yearOfEra
    // 394, dayOfYear 250, dayOfEra 144155, so 584388 + 144155 - 719468 = 9075.
    return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

// "Sun, 06 Nov 1994 08:49:37 GMT", the form servers send.
std::optional<double> parseHTTPDate(std::string_view text) {
    static constexpr std::array<const char*, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The length is tested first, which keeps the fixed positions here and in the substr calls
    // below inside the text.
    if (text.size() != 29 || text[3] != ',' || text[4] != ' ' || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
        text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT")
        return std::nullopt;
    auto day = digits(text.substr(5, 2));
    auto year = digits(text.substr(12, 4));
    auto hour = digits(text.substr(17, 2));
    auto minute = digits(text.substr(20, 2));
    auto second = digits(text.substr(23, 2));
    unsigned month = 0;
    for (unsigned i = 0; i < months.size(); ++i)
        if (text.substr(8, 3) == months[i]) month = i + 1;
    // digits() never gives a negative number, so the time fields need only upper bounds. Second 60
    // is let through for leap seconds, and month is still 0 when no name matched exactly.
    if (!day || !year || !hour || !minute || !second || month == 0 || *day < 1 || *day > 31 || *hour > 23 ||
        *minute > 59 || *second > 60)
        return std::nullopt;
    const long long days = daysFromCivil(*year, month, static_cast<unsigned>(*day));
    return static_cast<double>(days * 86400 + *hour * 3600 + *minute * 60 + *second);
}

double systemRandom() {
    // One generator per thread, seeded at its first use there, so clocks on different threads can
    // draw without sharing a lock.
    thread_local std::mt19937_64 generator = [] {
        auto bytes = base::randomBytes(sizeof(std::uint64_t));
        std::uint64_t seed = 0;
        // Copies no more than was delivered; seed bytes that did not arrive stay zero.
        std::memcpy(&seed, bytes.data(), std::min(bytes.size(), sizeof(seed)));
        return std::mt19937_64(seed);
    }();
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

}  // namespace

std::optional<double> parseRetryAfter(const std::string& value, double wallNow) {
    const auto text = trimmed(value);
    // Plain seconds are tried first; a date can't be mistaken for them because its letters make
    // digits() fail. wallNow matters only for the date form: a date 30 seconds ahead of it gives
    // 30.
    if (auto seconds = digits(text)) return static_cast<double>(*seconds);
    if (auto date = parseHTTPDate(text)) return std::max(0.0, *date - wallNow);
    return std::nullopt;
}

std::optional<double> requestedWait(long status, const std::optional<std::string>& retryAfter, double wallNow) {
    if ((status != 429 && status != 503) || !retryAfter) return std::nullopt;
    return parseRetryAfter(*retryAfter, wallNow);
}

// The base is kept above zero so that doubling has something to grow from, and an empty function
// is replaced so random_ can always be called.
RetryClock::RetryClock(double baseDelay, std::function<double()> random)
    : baseDelay_(std::clamp(baseDelay, 0.001, MaxDelay)), random_(random ? std::move(random) : systemRandom) {}

RetryClock::Permission RetryClock::ask() {
    std::lock_guard lock(mutex_);
    if (failures_ == 0) return Permission::Send;
    if (probeOut_ || !base::Clock::hasReached(base::Clock::now(), until_)) return Permission::Wait;
    // Set under the same lock as the test above, so two callers can't both get the probe. Whoever
    // gets it must report an outcome or drop it, or everyone keeps waiting.
    probeOut_ = true;
    return Permission::Probe;
}

// Only a snapshot: another caller may take the probe before this one calls ask().
bool RetryClock::wouldAllowRequest() const {
    std::lock_guard lock(mutex_);
    return failures_ == 0 || (!probeOut_ && base::Clock::hasReached(base::Clock::now(), until_));
}

// Any success resets the state, whether or not it came from the probe.
void RetryClock::succeeded() {
    std::lock_guard lock(mutex_);
    failures_ = 0;
    delay_ = 0;
    until_ = 0;
    probeOut_ = false;
}

void RetryClock::failed(std::optional<double> requestedWait) {
    std::lock_guard lock(mutex_);
    const double now = base::Clock::now();
    // With a base of 2, a failure at 100 sets until_ to 102 at most. Another at 101 leaves the
    // count at 1; if it asks for 30 seconds, until_ moves to 131.
    if (failures_ != 0 && !probeOut_ && !base::Clock::hasReached(now, until_)) {
        // Sent before the clock was set: the same failure, though it may ask for a longer wait.
        if (requestedWait && *requestedWait > 0) {
            const double asked = std::min(*requestedWait, MaxRequestedWait);
            // The end only ever moves later, so a short request can't cut a longer wait.
            if (now + asked > until_) {
                until_ = now + asked;
                delay_ = asked;
            }
        }
        return;
    }
    // Must come before nextDelay(), which reads the new count. Stopping at 64 keeps the counter
    // from wrapping and costs nothing, since the exponent is capped earlier.
    if (failures_ < 64) ++failures_;
    delay_ = nextDelay(requestedWait);
    until_ = now + delay_;
    probeOut_ = false;
}

// failures_ and until_ stay as they are, so the next ask() can hand out the probe at once.
void RetryClock::probeDropped() {
    std::lock_guard lock(mutex_);
    probeOut_ = false;
}

// nextDelay() calls this function with the mutex held, so it must not call back into the clock.
void RetryClock::setRandom(std::function<double()> random) {
    std::lock_guard lock(mutex_);
    random_ = random ? std::move(random) : systemRandom;
}

// The caller holds the mutex and has counted the failure. With base 2, the fourth failure gives 2
// * 2^3 = 16, and a random 0.5 takes off an eighth, leaving 14. A requested wait of 20 then wins,
// while one of 5 does not.
double RetryClock::nextDelay(std::optional<double> requestedWait) {
    const double doubled = baseDelay_ * std::ldexp(1.0, static_cast<int>(std::min(failures_ - 1, 30u)));
    const double full = std::min(doubled, MaxDelay);
    const double jittered = full * (1.0 - Jitter * std::clamp(random_(), 0.0, 1.0));
    if (!requestedWait || !(*requestedWait > 0)) return jittered;
    // A requested wait may exceed MaxDelay, up to its own cap.
    return std::max(jittered, std::min(*requestedWait, MaxRequestedWait));
}

bool RetryClock::isWaiting() const {
    std::lock_guard lock(mutex_);
    return failures_ != 0 && (probeOut_ || !base::Clock::hasReached(base::Clock::now(), until_));
}

// Gives 0 while a probe is out, although isWaiting() is still true then.
double RetryClock::remaining() const {
    std::lock_guard lock(mutex_);
    if (failures_ == 0) return 0;
    return std::max(0.0, until_ - base::Clock::now());
}

double RetryClock::currentDelay() const {
    std::lock_guard lock(mutex_);
    return delay_;
}

unsigned RetryClock::failureCount() const {
    std::lock_guard lock(mutex_);
    return failures_;
}

}  // namespace retry
