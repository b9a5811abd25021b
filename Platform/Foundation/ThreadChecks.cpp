#include "Platform/Foundation/ThreadChecks.h"

#include "Platform/Foundation/Thread.h"

#include <cstdio>
#include <cstdlib>

namespace base {

namespace {

[[noreturn]] void broken(const char* rule, const char* where) {
    std::fprintf(stderr, "Thread rule broken: %s must be called %s\n", where ? where : "(unnamed)", rule);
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

void assertMainThread(const char* where) {
    if (threadChecksEnabled() && !Thread::isMainThread()) broken("on the main thread", where);
}

}  // namespace base
