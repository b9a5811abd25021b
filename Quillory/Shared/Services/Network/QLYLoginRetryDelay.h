#pragma once
// The wait before a login or an identify that reached no service is sent again: 60 s, doubling
// up to 10 minutes, and 60 s again once one is answered. What the service answered on purpose (a
// refused login, an inactive account) is never sent again by itself.

#include <algorithm>
#include <optional>
#include <string>

namespace qly {

class QLYLoginRetryDelay {
public:
    static constexpr double FirstDelay = 60.0;
    static constexpr double MaximumDelay = 600.0;

    // No answer (unreachable, timed out, a 4xx) or a 5xx or a body that is no answer.
    static bool isRetriedFailure(const std::optional<std::string>& error);

    // The wait before the next attempt; each call doubles the one after.
    double next() {
        const double delay = next_;
        next_ = std::min(next_ * 2, MaximumDelay);
        return delay;
    }
    void reset() { next_ = FirstDelay; }

private:
    double next_ = FirstDelay;
};

}  // namespace qly
