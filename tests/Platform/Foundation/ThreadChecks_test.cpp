#include "Platform/Foundation/ThreadChecks.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The checks are compiled into the test build (Check) only; other builds skip these.
#define SKIP_WITHOUT_THREAD_CHECKS() \
    if (!base::threadChecksEnabled()) GTEST_SKIP() << "thread checks are off in this build"

void checkedWork() { base::assertMainThread(); }

TEST(ThreadChecks, AreOnInTheTestBuild) {
#ifdef ORVENDA_CHECK_BUILD
    EXPECT_TRUE(base::threadChecksEnabled());
#else
    SKIP_WITHOUT_THREAD_CHECKS();
#endif
}

TEST(ThreadChecks, TheMainThreadPassesAndAnotherThreadAbortsNamingTheCaller) {
    SKIP_WITHOUT_THREAD_CHECKS();
    base::assertMainThread();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        std::thread([] { checkedWork(); }).join(),
        "Thread rule broken: [^\n]*checkedWork\\(\\) \\([^\n]*ThreadChecks_test.cpp:[0-9]+\\) must be called on "
        "the main thread");
}

}  // namespace
