#include "Platform/Foundation/Exception.h"

#include <gtest/gtest.h>

namespace {

// Where a call to the probe returns to, and the call stack captured inside it.
struct CallStackProbe {
    void* returnsTo = nullptr;
    std::vector<void*> stack;
};

[[gnu::noinline]] CallStackProbe probeCallStack(int skip) {
    CallStackProbe probe;
    probe.returnsTo = __builtin_return_address(0);
    probe.stack = base::captureCallStack(skip, 16);
    asm volatile("");  // keeps the call above from becoming a tail call
    return probe;
}

// The capture drops its own frames by address, so it stays right when something wraps backtrace()
// with frames of its own (the sanitizers do).
TEST(CallStack, StartsAtTheCallerAndSkipsWhatItIsTold) {
    auto here = probeCallStack(0);
    ASSERT_GE(here.stack.size(), 2u);
    // The innermost frame is inside the probe, the next one is where the probe returns to.
    EXPECT_NE(here.stack[0], here.returnsTo);
    EXPECT_EQ(here.stack[1], here.returnsTo);

    auto skipped = probeCallStack(1);
    ASSERT_FALSE(skipped.stack.empty());
    EXPECT_EQ(skipped.stack[0], skipped.returnsTo);
    EXPECT_LE(skipped.stack.size(), 16u);
    EXPECT_LE(base::captureCallStack(0, 1).size(), 1u);
}

}  // namespace
