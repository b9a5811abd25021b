#include "Platform/Foundation/ThreadChecks.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(ThreadChecks, AreOnInTheTestBuild) { EXPECT_TRUE(base::threadChecksEnabled()); }

TEST(ThreadChecks, TheMainThreadPassesAndAnotherThreadAbortsNamingTheCaller) {
    base::assertMainThread("main");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::thread([] { base::assertMainThread("Toasts::present"); }).join(),
                 "Thread rule broken: Toasts::present must be called on the main thread");
}

}  // namespace
