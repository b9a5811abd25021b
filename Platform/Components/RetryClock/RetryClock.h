#pragma once
// How a client waits on a failing service: one clock per store of work that goes to the service.
//
// A failed request (a server error, 429, a network error, a time-out) sets the clock: the wait
// starts at a base delay and doubles with each failure in a row, up to a cap of ten minutes, with
// random jitter so that many clients that failed together do not come back together. A 429 or 503
// that says how long to wait (Retry-After) is waited at least that long. While the clock runs
// nothing goes; when it ends one request probes, and the rest wait until that one succeeds. A
// success clears the clock. Requests already on their way when it was set that fail too belong to
// the same failure: they do not double the wait. Time is base::Clock's, so a test moves it with a
// virtual clock.
//
// Any thread: the clock keeps its own lock.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace retry {

// What an exchange's outcome means for the clock.
enum class Verdict {
    Success,    // 2xx
    Transient,  // 5xx, 408, 429, no answer at all (a network error, a reset, a time-out)
    Refusal,    // any other answer (400, 401, 404, ...): sending it again changes nothing
};

// `status` is the HTTP status, 0 when the exchange got no answer.
Verdict classify(long status);

// The wait a Retry-After field asks for, in seconds from `wallNow` (seconds since 1970): delay
// seconds or an HTTP date. None when the field is missing or unreadable; a date already past is 0.
std::optional<double> parseRetryAfter(const std::string& value, double wallNow);
// The wait a failed answer asks for: Retry-After is read only on 429 and 503.
std::optional<double> requestedWait(long status, const std::optional<std::string>& retryAfter, double wallNow);

class RetryClock {
public:
    static constexpr double MaxDelay = 600.0;
    // The share of a delay that jitter may take off it.
    static constexpr double Jitter = 0.25;
    // The longest Retry-After honoured: a server's clock or typo must not silence a client for days.
    static constexpr double MaxRequestedWait = 3600.0;

    // `random` answers uniformly in [0, 1); by default a generator seeded by the system.
    explicit RetryClock(double baseDelay, std::function<double()> random = {});

    enum class Permission {
        Send,   // no failure: send everything
        Probe,  // the clock has run out: send one request, the rest wait for its outcome
        Wait,   // the clock runs, or another caller's probe is out
    };
    // Whether requests may go now. Probe goes to the first caller once the clock has run out;
    // every other caller then waits until the probe's outcome is told (succeeded / failed) or it
    // is given back (probeDropped).
    Permission ask();
    // Whether ask() would answer other than Wait, without taking the probe.
    bool wouldAllowRequest() const;
    void succeeded();
    // `requestedWait`: what the answer asked for (see requestedWait()).
    void failed(std::optional<double> requestedWait = std::nullopt);
    // The probe taken by ask() was never sent: another caller may take it.
    void probeDropped();
    // Replaces the jitter's random source (a test's fixed number).
    void setRandom(std::function<double()> random);

    // Whether requests wait (the clock runs, or a probe's outcome is awaited).
    bool isWaiting() const;
    // Seconds until the clock ends (0 when it has ended or never started).
    double remaining() const;
    // The wait set by the last failure, and the failures in a row.
    double currentDelay() const;
    unsigned failureCount() const;
    double baseDelay() const { return baseDelay_; }

private:
    double nextDelay(std::optional<double> requestedWait);

    const double baseDelay_;
    std::function<double()> random_;
    mutable std::mutex mutex_;
    unsigned failures_ = 0;
    double delay_ = 0;
    double until_ = 0;
    bool probeOut_ = false;
};

}  // namespace retry
