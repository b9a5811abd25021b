/*
 * Checks that the three console logs write prefixed lines to stderr as long as QRN_DEBUG is not
 * exactly "NO". The variable is looked up again while the program runs, so the tests change it
 * through a scope guard, and the last one does so while another thread is reading it.
 */
#include "Norvella/Utility/QRNConsoleLog.h"

#include "Platform/Foundation/Environment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

struct ConsoleDebugSwitch {
    explicit ConsoleDebugSwitch(const char* value) {
        if (value)
            base::setEnvironmentVariable("QRN_DEBUG", value);
        else
            base::unsetEnvironmentVariable("QRN_DEBUG");
    }
    // Leaves the variable unset and does not restore an earlier value.
    ~ConsoleDebugSwitch() { base::unsetEnvironmentVariable("QRN_DEBUG"); }
};

TEST(QRNConsoleLog, PrintsOnlyWhileDebugSwitchIsNotNO) {
    // An unset variable counts as on, and the comparison is case-sensitive, so "no" still prints.
    struct Case {
        const char* value;
        std::string expected;
    } cases[] = {
        {nullptr, "[QRN]Starting W2R 3\n"},
        {"YES", "[QRN]Starting W2R 3\n"},
        {"no", "[QRN]Starting W2R 3\n"},
        {"NO", ""},
    };
    for (const auto& c : cases) {
        ConsoleDebugSwitch guard(c.value);
        testing::internal::CaptureStderr();
        qrn::QRNDebugLog("Starting W2R %d", 3);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected) << (c.value ? c.value : "(unset)");
    }
}

TEST(QRNConsoleLog, PrefixesOfTheThreeLines) {
    ConsoleDebugSwitch guard("YES");
    testing::internal::CaptureStderr();
    qrn::QRNWarningLog("w");
    // "%@" takes a std::string. Each call ends its line itself, even for an empty message.
    qrn::QRNNetLog("n %@", std::string("x"));
    qrn::QRNDebugLog("");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[WARNING]w\n[NET]n x\n[QRN]\n");
}

// The network thread logs while the main thread flips the switch and the environment table grows.
TEST(QRNConsoleLog, TheSwitchIsReadSafelyWhileAnotherThreadChangesTheEnvironment) {
    ConsoleDebugSwitch guard("NO");
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!done.load()) {
            (void)qrn::QRNConsoleLogEnabled();
            reads.fetch_add(1);
        }
    });
    // The fillers enlarge the environment during the reads. The last pass has i = 299, which is
    // odd, so "YES" remains.
    for (int i = 0; i < 300; ++i) {
        base::setEnvironmentVariable("QRN_DEBUG", i % 2 ? "YES" : "NO");
        base::setEnvironmentVariable("QRN_TEST_FILLER_" + std::to_string(i), std::string(64, 'x'));
    }
    while (reads.load() == 0) std::this_thread::yield();
    // Stopping only after a first read guarantees that the reader did run.
    done.store(true);
    reader.join();
    for (int i = 0; i < 300; ++i) base::unsetEnvironmentVariable("QRN_TEST_FILLER_" + std::to_string(i));
    EXPECT_TRUE(qrn::QRNConsoleLogEnabled()) << "the last value set was YES";
}

}  // namespace
