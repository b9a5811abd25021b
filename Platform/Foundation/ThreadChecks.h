#pragma once
// Checks of the threading rules that the headers state ("Main thread only"). They are on in the
// test build (build type Check) and cost one call elsewhere; a broken rule prints where and aborts,
// so that a test that breaks it fails at the call instead of racing somewhere later.

namespace base {

// True when this build checks the rules.
bool threadChecksEnabled();
// The caller must be on the main thread; `where` names the function that says so.
void assertMainThread(const char* where);

}  // namespace base
