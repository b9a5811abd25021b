/*
 * Crashes or ends the current process in a chosen way, and runs the test program again as a child
 * on one test. crash() and end() do not return: should the chosen way come back, they leave with
 * exit code 4, which tells a crash that failed to happen from a real one.
 */
#include "tests/support/CrashingChild.h"

#include "Platform/Foundation/Application.h"
#include "Platform/Foundation/ProcessExit.h"
#include "Platform/Foundation/Thread.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

// Outside an anonymous namespace: only exported symbols can be symbolised.
namespace testsupport {

[[gnu::noinline]] void crashBySegmentationFault() {
    // An address in the unmapped first page, not null: a null store is stopped by the
    // undefined-behaviour checker of sanitized builds before the signal is raised.
    volatile std::uintptr_t address = 64;
    *reinterpret_cast<volatile int*>(address) = 42;
}

[[gnu::noinline]] void crashByAbort() { std::abort(); }

// Volatile, so the compiler cannot take the recursion for endless. Frames of over 1024 bytes use
// up a 2 MiB stack within 2048 calls, long before this depth.
volatile int depthLimit = INT32_MAX;

[[gnu::noinline]] int recurseForever(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth == depthLimit) return frame[0];
    // The addition after the call keeps it from becoming a tail call, which would use no stack.
    return recurseForever(depth + 1) + frame[0];
}

void withoutCoreFile() {
    struct rlimit noCore {
        0, 0
    };
    ::setrlimit(RLIMIT_CORE, &noCore);
}

void crash(Crash how) {
    switch (how) {
        case Crash::SegmentationFault: crashBySegmentationFault(); break;
        case Crash::Abort: crashByAbort(); break;
        case Crash::StackOverflow: {
            // Keep the overflow small whatever the shell's limit is.
            struct rlimit stack {};
            ::getrlimit(RLIMIT_STACK, &stack);
            // Only the soft limit changes; the main thread's stack grows on demand, so it applies
            // at once.
            stack.rlim_cur = 2 * 1024 * 1024;
            ::setrlimit(RLIMIT_STACK, &stack);
            recurseForever(0);
            break;
        }
        case Crash::WorkerStackOverflow:
            base::Thread::make("overflowing", [] { crash(Crash::StackOverflow); })->start();
            // The worker's fatal signal ends the whole process; going on from here would reach
            // _Exit first.
            for (;;) ::pause();
    }
    std::_Exit(4);
}

void end(End how) {
    switch (how) {
        case End::Exit: std::exit(0);
        case End::Terminate:
            base::Application::shared().terminate();
            base::runExitSteps();
            std::exit(0);
        // Unlike exit, _Exit skips atexit handlers and static destructors.
        case End::ExitSteps: base::runExitSteps(); std::_Exit(0);
        case End::Kill: ::raise(SIGKILL); break;
    }
    std::_Exit(4);
}

int runTestAlone(const std::string& filter, const char* variable, const std::string& value) {
    std::string self(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length <= 0) return -1;
    // readlink writes no terminating null; its length cuts the padding off.
    self.resize(static_cast<size_t>(length));
    const std::string filterOption = "--gtest_filter=" + filter;
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::setenv(variable, value.c_str(), 1);
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) ::dup2(quiet, STDOUT_FILENO);
        ::execl(self.c_str(), self.c_str(), filterOption.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. The caller then sees a child that exited with 127, not
        // -1.
        std::_Exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Still encoded: exit code 4 arrives as 1024, death by SIGKILL as 9, so read it with
    // WIFEXITED, WTERMSIG and the like.
    return status;
}

}  // namespace testsupport
