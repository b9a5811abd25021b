#pragma once
// How a death-test child crashes like a host's process: without a core file, by a fault, an abort
// or a stack overflow (on the main thread or on a thread the platform started), in functions of
// the test executable that a symboliser can name (crashBySegmentationFault, crashByAbort,
// recurseForever). And how it ends otherwise: in order, or killed.

#include <string>

namespace testsupport {

enum class Crash { SegmentationFault, Abort, StackOverflow, WorkerStackOverflow };

// No core file: the crashing child leaves only what the code under test writes.
void withoutCoreFile();

// Ends the process by the crash.
[[noreturn]] void crash(Crash how);

// exit(0); as a host's run ends (will-terminate, then the platform's exit steps, then exit(0)); the
// exit steps alone, then _Exit(0); killed (SIGKILL), as a program short of memory is.
enum class End { Exit, Terminate, ExitSteps, Kill };
[[noreturn]] void end(End how);

// Runs this test program again on the one test `filter` names, with `variable` set to `value` and
// its standard output dropped; its wait status, or -1 when it could not be started. The test
// returns, and the program returns from main.
int runTestAlone(const std::string& filter, const char* variable, const std::string& value);

}  // namespace testsupport
