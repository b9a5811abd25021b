/*
 * Aborts the program when a function tied to the main thread is called elsewhere, in builds that
 * define ORVENDA_THREAD_CHECKS.
 */
#include "Platform/Foundation/ThreadChecks.h"

#include "Platform/Foundation/Thread.h"

#include <cstdio>
#include <cstdlib>

namespace base {

namespace {

[[noreturn]] void broken(const char* rule, const std::source_location& where) {
    std::fprintf(stderr, "Thread rule broken: %s (%s:%u) must be called %s\n", where.function_name(), where.file_name(),
                 static_cast<unsigned>(where.line()), rule);
    std::fflush(stderr);
    std::abort();
}

}  // namespace

bool threadChecksEnabled() {
#ifdef ORVENDA_THREAD_CHECKS
    return true;
#else
    return false;
#endif
}

void assertMainThread(std::source_location where) {
    // The switch is tested first, so a build without the checks never asks for the thread's id.
    if (threadChecksEnabled() && !Thread::isMainThread()) broken("on the main thread", where);
}

}  // namespace base
