#include "Platform/Foundation/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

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

// One line a frame: its number in four columns, the image in 35, the address, the symbol and the
// offset into it; a frame seen again (a cached name) reads the same.
TEST(CallStack, SymbolLinesHaveTheirColumns) {
    auto probe = probeCallStack(0);
    std::vector<void*> addresses = probe.stack;
    addresses.push_back(nullptr);
    addresses.push_back(probe.stack[0]);
    auto lines = base::symbolicateCallStack(addresses);
    ASSERT_EQ(lines.size(), addresses.size());
    const std::regex shape("(\\S.{34}|\\S{35,}) 0x[0-9a-f]{16} .+ \\+ [0-9]+");
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        std::string number = std::to_string(i);
        number.resize(std::max<size_t>(4, number.size()), ' ');
        EXPECT_EQ(lines[i].substr(0, number.size()), number);
        EXPECT_TRUE(std::regex_match(lines[i].substr(number.size()), shape));
    }
    EXPECT_EQ(lines[0].substr(4, 26), "platform_foundation_tests ") << "the image, without its folder";
    EXPECT_EQ(lines[addresses.size() - 2].substr(4), "???" + std::string(32, ' ') + " 0x0000000000000000 0x0 + 0");
    EXPECT_EQ(lines.back().substr(4), lines[0].substr(4));
}

}  // namespace
