#include "tests/support/CrashingChild.h"

#include <sys/resource.h>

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

volatile int depthLimit = INT32_MAX;

[[gnu::noinline]] int recurseForever(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth == depthLimit) return frame[0];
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
            stack.rlim_cur = 2 * 1024 * 1024;
            ::setrlimit(RLIMIT_STACK, &stack);
            recurseForever(0);
            break;
        }
    }
    std::_Exit(4);
}

}  // namespace testsupport
