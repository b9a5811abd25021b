#pragma once
// How a death-test child crashes like a host's process: without a core file, by a fault, an abort
// or a stack overflow, in functions of the test executable that a symboliser can name
// (crashBySegmentationFault, crashByAbort, recurseForever).

namespace testsupport {

enum class Crash { SegmentationFault, Abort, StackOverflow };

// No core file: the crashing child leaves only what the code under test writes.
void withoutCoreFile();

// Ends the process by the crash.
[[noreturn]] void crash(Crash how);

}  // namespace testsupport
