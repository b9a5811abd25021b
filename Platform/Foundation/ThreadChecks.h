#pragma once
// Checks of the threading rules that the headers state ("Main thread only"). They are on in the
// test build (build type Check) and cost one call elsewhere; a broken rule prints where and aborts,
// so that a test that breaks it fails at the call instead of racing somewhere later.

#include <source_location>

namespace base {

// True when this build checks the rules.
bool threadChecksEnabled();
// The caller must be on the main thread; a broken rule names the calling function and its line.
void assertMainThread(std::source_location where = std::source_location::current());

}  // namespace base
