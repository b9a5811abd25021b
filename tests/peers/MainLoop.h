#pragma once
// Runs the main run loop until a condition holds, for answers that other threads hand to the main
// thread. The wait is real but bounded (a fault fails the test instead of hanging it), and it works
// under a virtual clock too, whose slices never end by themselves.

#include <cstddef>
#include <functional>

namespace base {
class VirtualClock;
}

namespace peers {

// Main thread only. Answers whether the condition came true within `seconds` of real time.
bool runMainLoopUntil(const std::function<bool()>& condition, double seconds = 10);

// Main thread only. The same, letting the virtual clock creep by a millisecond between short runs,
// for waits whose other side reads the clock (time-stamps, retry delays); 20 seconds of real time.
bool runMainLoopAndClockUntil(base::VirtualClock& clock, const std::function<bool()>& condition);

// Main thread only. Runs the main run loop until every block posted to it before the call has run:
// whatever another thread handed over before it finished has then arrived.
bool runMainLoopThroughPosted(double seconds = 10);

// Main thread only, running the main run loop meanwhile. Until `count` URL exchanges under way have
// sent their whole request and wait for the answer: from then on only the answer or the clock
// moves their time-outs, so the test may move a virtual clock.
bool waitForExchangesAwaitingAnswer(size_t count, double seconds = 10);

// Main thread only, running the main run loop meanwhile. Until every URL exchange under way has
// checked its time-out at the clock's present time (or ended): what a move of the clock makes
// them do, they have done.
bool waitForExchangesToSeeTheClock(double seconds = 10);

}  // namespace peers
