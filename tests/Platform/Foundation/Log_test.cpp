// The platform log's console: an ordinary line always shows; a debug line shows only while
// ORVENDA_DEBUG asks for it, and a hook takes both either way.

#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(PlatformLog, DebugLinesReachTheConsoleOnlyWhenAskedFor) {
    struct Case {
        const char* debug;  // nullptr: unset
        bool shown;
    };
    for (const Case c : {Case{nullptr, false}, Case{"", false}, Case{"0", false}, Case{"1", true}}) {
        if (c.debug)
            setenv("ORVENDA_DEBUG", c.debug, 1);
        else
            unsetenv("ORVENDA_DEBUG");
        testing::internal::CaptureStderr();
        base::logDebug("a debug line");
        base::log("an ordinary line");
        std::string console = testing::internal::GetCapturedStderr();
        EXPECT_EQ(console.find("a debug line") != std::string::npos, c.shown) << (c.debug ? c.debug : "unset");
        EXPECT_NE(console.find("an ordinary line"), std::string::npos);

        std::vector<std::string> hooked;
        base::setLogHook([&](const std::string& line) { hooked.push_back(line); });
        testing::internal::CaptureStderr();
        base::logDebug("a debug line");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        base::setLogHook(nullptr);
        EXPECT_EQ(hooked, std::vector<std::string>{"a debug line"});
    }
    unsetenv("ORVENDA_DEBUG");
}

}  // namespace
