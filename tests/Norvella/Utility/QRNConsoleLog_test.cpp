#include "Norvella/Utility/QRNConsoleLog.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct ConsoleDebugSwitch {
    explicit ConsoleDebugSwitch(const char* value) {
        if (value) setenv("QRN_DEBUG", value, 1); else unsetenv("QRN_DEBUG");
    }
    ~ConsoleDebugSwitch() { unsetenv("QRN_DEBUG"); }
};

TEST(QRNConsoleLog, PrintsOnlyWhileDebugSwitchIsNotNO) {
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
    qrn::QRNNetLog("n %@", std::string("x"));
    qrn::QRNDebugLog("");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[WARNING]w\n[NET]n x\n[QRN]\n");
}

}  // namespace
