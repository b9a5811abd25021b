#pragma once
// Runs the main run loop until a condition holds, for answers that other threads hand to the main
// thread. The wait is real but bounded (a fault fails the test instead of hanging it), and it works
// under a virtual clock too, whose slices never end by themselves.

#include <functional>

namespace peers {

// Main thread only. Answers whether the condition came true within `seconds` of real time.
bool runMainLoopUntil(const std::function<bool()>& condition, double seconds = 10);

}  // namespace peers
