// How a run ends, seen from the next start: an orderly end (exit, return from main, terminate, the
// platform's exit steps) leaves nothing to report; a kill is a memory kill, and a crash on a worker
// thread is one crash report.

#include "Platform/Components/CrashReporter/CrashReporter.h"
#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/Environment.h"
#include "Quillory/Shared/Model/Session/QLYOldSession.h"
#include "tests/Quillory/Shared/Model/Session/QLYSessionTestSupport.h"
#include "tests/support/CrashingChild.h"

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>

namespace {

using namespace qly;
using namespace qlysessiontest;

struct EndCase {
    const char* label;
    std::function<void()> end;  // none: the program returns from main
    int signal;                 // what ends the child; none when it exits with 0
    size_t memoryKills;
    size_t crashReports;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.label; }

constexpr const char* RunHomeVariable = "QLY_RUN_END_HOME";
constexpr const char* RunName = "1700000003.000000";

// In a child: the run's session in the parent's home, capture switched on.
void startInParentHome() {
    testsupport::withoutCoreFile();
    const auto home = base::environmentVariable(RunHomeVariable);
    if (!home) std::_Exit(3);
    base::AppHome::setRoot(*home);
    // Held until the process ends, as a host's facade holds it.
    static auto* session = new std::shared_ptr<QLYCurrentSession>(QLYCurrentSession::make(RunName, nullptr));
    (*session)->initializeSessionWithRegistrationInfo(runSettings(), {{"device", "ended"}});
}

// The child of the ReturnFromMain case, run by the test below in a process of its own.
TEST(QLYRunEndChild, StartsAndReturnsFromMain) {
    if (!base::environmentVariable(RunHomeVariable)) GTEST_SKIP() << "the child of QLYRunEnd/ReturnFromMain";
    startInParentHome();
}

[[noreturn]] void startThenEnd(const std::function<void()>& end) {
    startInParentHome();
    end();
    std::_Exit(4);
}

class QLYRunEndTest : public SessionTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(QLYRunEndTest, TheNextStartReportsOnlyAKillOrACrash) {
    const EndCase& c = GetParam();
    // A death-test child runs this test again up to its end: it must take this home, not its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (!c.end) {
        const int status =
            testsupport::runTestAlone("QLYRunEndChild.StartsAndReturnsFromMain", RunHomeVariable, home.path());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    } else {
        if (!base::environmentVariable(RunHomeVariable)) ::setenv(RunHomeVariable, home.path().c_str(), 1);
        if (c.signal)
            EXPECT_EXIT(startThenEnd(c.end), ::testing::KilledBySignal(c.signal), "");
        else
            EXPECT_EXIT(startThenEnd(c.end), ::testing::ExitedWithCode(0), "");
        ::unsetenv(RunHomeVariable);
    }
    const std::string folder = QLYFileManagerService::basePathForTimestamp(RunName);
    ASSERT_TRUE(exists(folder + "/" + QLYApplicationInitialConditionsFileName)) << "the run started";
    // Only an orderly end takes the indicator away; a crash's report outweighs it at the next start.
    EXPECT_EQ(exists(folder + "/" + QLYFileManagerService::MemoryIndicatorFileName),
              c.memoryKills + c.crashReports > 0);
    EXPECT_EQ(crash::CrashReporter({}, folder).hasPendingCrashReport(), c.crashReports > 0);

    auto handler = QLYOldSessionsHandler::make(network);
    ASSERT_EQ(handler->oldSessionHandlers().size(), 1u);
    // An issue found at the start marks the run for sending at once.
    EXPECT_EQ(exists(folder + "/" + QLYFileManagerService::ForceSendIndicatorFileName),
              c.memoryKills + c.crashReports > 0);
    ASSERT_TRUE(peers::runMainLoopUntil([&] {
        if (packets().size() < (c.memoryKills + c.crashReports > 0 ? 1u : 0u)) return false;
        for (const auto& session : handler->oldSessionHandlers())
            if (!session->currentDataPushIsFinished() || !readyFiles(*session->fileManager()).empty()) return false;
        return true;
    }));
    size_t memoryKills = 0, crashReports = 0;
    for (const auto& packet : packets())
        for (const auto& record : recordsOf(packet)) {
            if (record["group"] != "ISSUE" || record["data"]["type"] != "CRASH") continue;
            const std::string message = record["data"].value("message", "");
            memoryKills += message == "Application was probably terminated by memory warning.";
            crashReports += message == "Application crashed with interruption signal SIGSEGV";
        }
    EXPECT_EQ(memoryKills, c.memoryKills);
    EXPECT_EQ(crashReports, c.crashReports);
}

INSTANTIATE_TEST_SUITE_P(
    QLYRunEnd, QLYRunEndTest,
    ::testing::Values(EndCase{"Exit", [] { testsupport::end(testsupport::End::Exit); }, 0, 0, 0},
                      EndCase{"ReturnFromMain", nullptr, 0, 0, 0},
                      EndCase{"Terminate", [] { testsupport::end(testsupport::End::Terminate); }, 0, 0, 0},
                      EndCase{"ExitSteps", [] { testsupport::end(testsupport::End::ExitSteps); }, 0, 0, 0},
                      EndCase{"Kill", [] { testsupport::end(testsupport::End::Kill); }, SIGKILL, 1, 0},
                      EndCase{"WorkerStackOverflow",
                              [] { testsupport::crash(testsupport::Crash::WorkerStackOverflow); }, SIGSEGV, 0, 1}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
