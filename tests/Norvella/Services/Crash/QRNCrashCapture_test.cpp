/*
 * Follows a crash from the process that dies to the issue sent by the next start. The first group
 * drives the crash controller and the decoder inside this process, with recorded exceptions, a
 * hand-built report and overwritten files. The second group lets a child process crash, exit or be
 * killed in a temporary home, then starts the SDK in the parent on that same home and looks at
 * what a local service receives. Parent and child share the home and the service address through
 * two environment variables, so the fixture sets them before a child is launched. The child's
 * folder is listed before the parent starts the SDK, because that start adds a session folder and
 * deletes the earlier one.
 */
#include "Norvella/Services/Session/QRNTimestampValidator.h"
#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Norvella/Model/Settings/TQDSettings.h"
#include "Norvella/Services/Crash/QRNCrashController.h"
#include "Norvella/Services/Crash/QRNCrashReportDecoder.h"
#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/Wiring/QRNDefaultModule.h"
#include "Norvella/Wiring/QRNInternalLogger.h"
#include "Norvella/Wiring/TQDLogger.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/RunLoop.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/peers/LocalQAService.h"
#include "tests/peers/MainLoop.h"
#include "tests/support/CrashingChild.h"
#include "tests/support/TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include <sys/wait.h>

namespace {

using namespace qrn;
using ::testing::HasSubstr;

// ---- The controller and the decoder, in this process ------------------------------------------

class SettingsModule : public QRNDefaultModule {
public:
    // The module keeps the test's own settings object, so values set on it before a controller is
    // created are the ones that controller is built from.
    explicit SettingsModule(const std::shared_ptr<QRNInternalSettings>& settings) { setSettings(settings); }
};

class QRNCrashControllerTest : public testsupport::TempHomeTest {
protected:
    // Builds a new injector on each call, so a controller made for an earlier case is not handed
    // out again. The folder is passed on as it is and not created here, which the test with an
    // unusable path relies on.
    std::shared_ptr<QRNCrashController> controllerFor(const std::string& folder) {
        auto injector = di::createInjector(std::make_shared<SettingsModule>(settings));
        return injector->getObject<QRNCrashController>(folder);
    }
    // An existing folder is accepted, so a loop may ask for the same name in each round.
    std::string folder(const std::string& name) {
        std::string path = home.pathFor(name);
        std::filesystem::create_directories(path);
        return path;
    }

    qrntest::EditionStrings strings;
    std::shared_ptr<QRNInternalSettings> settings = std::make_shared<QRNInternalSettings>();
};

TEST_F(QRNCrashControllerTest, TheSettingsChooseTheHandlerKindAndSymbolication) {
    struct Case {
        bool machExceptions;
        // The number must reach the reporter's configuration unchanged: 3 set here is 3 read back
        // below.
        unsigned long long strategy;
        crash::SignalHandlerKind kind;
    } cases[] = {{false, 0, crash::SignalHandlerKind::Signals}, {true, 3, crash::SignalHandlerKind::MachExceptions}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strategy);
        // Both settings come before controllerFor, since the configuration is examined right after
        // the controller is created.
        settings->setMachExceptionEnabled(c.machExceptions);
        settings->setCrashReporterSymbolicationStrategy(c.strategy);
        auto controller = controllerFor(folder("session"));
        ASSERT_TRUE(controller && controller->crashReporter());
        EXPECT_EQ(controller->crashReporter()->configuration().signalHandlerKind, c.kind);
        EXPECT_EQ(controller->crashReporter()->configuration().symbolicationStrategy, c.strategy);
        EXPECT_EQ(controller->crashReporter()->reportDirectory(), home.pathFor("session"));
    }
}

TEST_F(QRNCrashControllerTest, AReporterThatCannotBeTurnedOnCostsOneLogLine) {
    // A plain file stands where a parent folder would be needed, so "file/session" cannot be
    // created. The stream is a temporary and is closed at the end of the statement, before the
    // path is used.
    std::ofstream(home.pathFor("file")) << "not a folder";
    auto controller = controllerFor(home.pathFor("file/session"));
    // Capturing starts after the controller exists, so the single expected line belongs to
    // initiateReporting alone.
    qrntest::LogCapture log;
    controller->initiateReporting();
    ASSERT_EQ(log.lines().size(), 1u);
    // rfind with position 0 tests for a prefix only; the error text behind it is left open.
    EXPECT_EQ(log.lines()[0].rfind("[W2R] Failed to start crash reporter with error = ", 0), 0u) << log.lines()[0];
}

TEST_F(QRNCrashControllerTest, ARecordedExceptionBecomesACrashIssueOnce) {
    auto controller = controllerFor(folder("session"));
    controller->handleException(base::Exception("NSInvalidArgumentException", "unrecognized selector"));
    ASSERT_TRUE(controller->hasPendingCrashReport());

    // Constructing the decoder already reads the report and purges it, which is why nothing is
    // pending on the next line although no decoder method has been called yet. The decoder answers
    // from what it took at this point.
    QRNCrashReportDecoder decoder(controller);
    EXPECT_FALSE(controller->hasPendingCrashReport()) << "purged on the first look";
    EXPECT_EQ(decoder.message(), "Name: NSInvalidArgumentException\nReason:unrecognized selector");
    ASSERT_TRUE(decoder.symbolicatedStacktrace());
    EXPECT_THAT(*decoder.symbolicatedStacktrace(),
                HasSubstr("*** Terminating app due to uncaught exception 'NSInvalidArgumentException', reason: "
                          "'unrecognized selector'"));
    // The issue is built from the same report as the message, so its stack trace must equal the
    // decoder's, and a crash issue made here carries no attachments.
    auto issue = decoder.crashIssue();
    EXPECT_EQ(issue->issueType(), QRNIssueTypeCrash);
    EXPECT_TRUE(issue->attachments().empty());
    ASSERT_TRUE(issue->debugInfo());
    EXPECT_EQ(issue->debugInfo()->stackTrace(), decoder.symbolicatedStacktrace());
    // The report stays with the controller once read.
    EXPECT_TRUE(controller->crashReport());
}

// A controller whose report is given, for the kinds of report a crash leaves.
class GivenReportController : public QRNCrashController {
public:
    // The base class wants a folder, but the report comes from the override below, so the path
    // need not exist.
    explicit GivenReportController(crash::CrashReportPtr report)
        : QRNCrashController("/nonexistent"), report_(std::move(report)) {}
    // Replaces the read from disk, so the decoder sees exactly the given report, including a null
    // one.
    crash::CrashReportPtr crashReport() override { return report_; }

private:
    crash::CrashReportPtr report_;
};

TEST_F(QRNCrashControllerTest, ASignalOrAnUnreadableReportGivesTheSignalMessage) {
    // No exception is part of this report, so the decoder has to fall back to the signal's name
    // for its message. One crashed thread without frames and an empty image list are enough for
    // the stack text to be produced.
    auto signalReport =
        std::make_shared<crash::CrashReport>(crash::CrashReport::SystemInfo{}, crash::CrashReport::ProcessInfo{},
                                             crash::CrashReport::SignalInfo{SIGBUS, "SIGBUS", 2, "BUS_ADRERR", 0x10},
                                             std::nullopt, std::vector<crash::CrashReport::Thread>{{0, true, {}}},
                                             std::vector<crash::CrashReport::BinaryImage>{}, crash::SymbolicationNone);
    // A null report still yields an issue: the signal name reads "(null)" and there is no debug
    // info, as there is nothing to take a stack from.
    struct Case {
        const char* label;
        crash::CrashReportPtr report;
        std::string message;
        bool debugInfo;
    } cases[] = {
        {"signal", signalReport, "Application crashed with interruption signal SIGBUS", true},
        {"unreadable report", nullptr, "Application crashed with interruption signal (null)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QRNCrashReportDecoder decoder(std::make_shared<GivenReportController>(c.report));
        auto issue = decoder.crashIssue();
        EXPECT_EQ(issue->issueMessage(), c.message);
        EXPECT_EQ(issue->debugInfo() != nullptr, c.debugInfo);
        // Guards the dereference below, since the unreadable case has a null debugInfo.
        if (c.debugInfo) {
            EXPECT_THAT(*issue->debugInfo()->stackTrace(), HasSubstr("Exception Type:  SIGBUS"));
        }
    }
}

TEST_F(QRNCrashControllerTest, ADamagedReportIsPurgedAndReadsAsNone) {
    const std::string session = folder("session");
    auto controller = controllerFor(session);
    // Records through the reporter directly, so that real report files exist in the folder for the
    // loop below to overwrite.
    ASSERT_TRUE(controller->crashReporter()->recordException(base::Exception("Probe", "damaged next")));
    // Whatever files the reporter keeps, their contents are garbage now.
    for (const auto& entry : std::filesystem::directory_iterator(session))
        std::ofstream(entry.path()) << "\xff\xff\x0f";
    // The report still counts as pending because its contents have not been decoded yet. Reading
    // it on the next line is what finds it unusable, returns null and purges it, so a damaged file
    // is not met again at a later start.
    ASSERT_TRUE(controller->hasPendingCrashReport());
    EXPECT_EQ(controller->crashReport(), nullptr);
    EXPECT_FALSE(controller->hasPendingCrashReport());
}

// ---- A crashed run and the next start ----------------------------------------------------------

enum class Death { SegmentationFault, Abort, UncaughtException, StackOverflow, WorkerStackOverflow };

// What one way of dying must lead to. The signal is the one that ends the child, the message must
// equal the issue's whole message, and crashLogLine need only occur somewhere in the stack trace.
struct CrashCase {
    const char* label;
    Death death;
    int signal;
    std::string message;
    std::string crashLogLine;
};
// googletest finds this by argument-dependent lookup and prints the label instead of the bytes of
// the struct.
void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.label; }

constexpr const char* HomeVariable = "CRASHFLOW_TEST_HOME";
constexpr const char* ServerVariable = "CRASHFLOW_TEST_SERVER";

// Starts the SDK in market mode the way a host does.
void startMarketMode(const std::string& serverURL) {
    // An earlier logger is stopped before the injector that supplies the default logger is
    // replaced; afterwards it could no longer be reached through defaultLogger.
    if (auto logger = QRNInternalLogger::defaultLogger()) logger->stop();
    di::setDefaultInjector(di::createInjector(std::make_shared<QRNDefaultModule>()));
    QRNInternalLogger::defaultLogger()->setInternalSettings(std::make_shared<TQDSettings>());
    // Mode and address are set before the session starts, otherwise the session would begin
    // without knowing the local service.
    TQDLogger::settings()->setMode(1);
    TQDLogger::settings()->setServerURL(serverURL);
    TQDLogger::startNewSessionWithApplicationKey(std::string("0123456789abcdef"));
}

// In a child: starts the SDK in the parent's home, never a folder of the user's.
void startInParentHome() {
    testsupport::withoutCoreFile();
    const char* home = std::getenv(HomeVariable);
    const char* server = std::getenv(ServerVariable);
    // Leaves at once when the parent's values are absent, before any folder is touched. Status 3
    // is neither a signal nor 0, so each of the parent's checks on the child fails visibly.
    if (!home || !*home || !server) std::_Exit(3);
    // The root must be set before the SDK starts, because the parent looks for the session folder
    // under this same home.
    base::AppHome::setRoot(home);
    // The run's settings name the parent's service, which the next start's re-login of this run
    // uses; whether this run gets its own login answer before it ends does not matter.
    peers::trustTestPeers();
    startMarketMode(server);
}

// The cases without a break count on testsupport::crash not returning; if it did, control would
// run on into the next kind of death.
[[noreturn]] void startThenDie(Death death) {
    startInParentHome();
    switch (death) {
        case Death::SegmentationFault: testsupport::crash(testsupport::Crash::SegmentationFault);
        case Death::Abort: testsupport::crash(testsupport::Crash::Abort);
        case Death::UncaughtException:
            // Escaping a task of the main run loop, as a host's exception would.
            base::RunLoop::main().perform(
                [] { throw base::Exception("NSInternalInconsistencyException", "the child gave up"); });
            // perform only queues the task, so the loop has to run for the exception to be thrown.
            // It should escape from this call and end the process.
            base::RunLoop::main().runForSlice(1.0);
            break;
        case Death::StackOverflow: testsupport::crash(testsupport::Crash::StackOverflow);
        case Death::WorkerStackOverflow: testsupport::crash(testsupport::Crash::WorkerStackOverflow);
    }
    // Reached only if the chosen death did not happen. The plain exit status makes the parent's
    // KilledBySignal check fail, and 4 tells this apart from the 3 of a missing environment.
    std::_Exit(4);
}

// The service and home of the parent; a child the test starts takes them from the environment.
class EarlierRunFixture : public ::testing::Test {
protected:
    // A death-test child runs this again and must take its parent's home instead of making one.
    void SetUp() override {
        // In this style the child is a fresh start of the test binary that runs SetUp and the test
        // body again up to the death statement. A bare fork would carry over only the calling
        // thread of the parent.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        base::setEnvironmentVariable("QRN_DEBUG", "NO");
        QRNStringsManager::setPreferredLanguagesProvider([] { return std::vector<std::string>{"en"}; });
        // The variable is already set in a death-test child, so home and qa stay empty there. Code
        // that uses qa must therefore come after the death statement, where only the parent
        // arrives.
        if (std::getenv(HomeVariable)) return;
        home.emplace();
        ::setenv(HomeVariable, home->path().c_str(), 1);
        qa.emplace();
        ::setenv(ServerVariable, qa->serverURL().c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv(HomeVariable);
        ::unsetenv(ServerVariable);
        // The logger is stopped while the service and the home still exist, as both members are
        // destroyed only after TearDown. The calls below clear process-wide hooks that would
        // otherwise reach into the next test.
        QRNInternalLogger::defaultLogger()->stop();
        base::setUncaughtExceptionHandler(nullptr);
        QRNThemeManager::setCurrentTheme(nullptr);
        QRNStringsManager::setPreferredLanguagesProvider(nullptr);
    }

    // Looks under the current home and keeps only names that validate as timestamps, so other
    // entries the store may list are not taken for sessions. The result holds full paths, not
    // names.
    static std::vector<std::string> sessionFolders() {
        std::vector<std::string> folders;
        QRNFileManagerService store;
        for (const auto& name : store.storedSessionsPaths())
            if (QRNTimestampValidator().validateTimestampString(name))
                folders.push_back(QRNFileManagerService::basePathForTimestamp(name));
        return folders;
    }
    // The CRASH issues of every message packet the service received.
    std::vector<base::Value> crashIssues() const {
        std::vector<base::Value> issues;
        for (const auto& request : qa->requests(peers::LocalQAService::Endpoint::Messages)) {
            auto body = request.json();
            // Bodies that are not JSON or have no messages are passed over, so other traffic to
            // this endpoint does not disturb the count.
            if (!body || !body->contains("messages")) continue;
            for (const auto& record : (*body)["messages"])
                if (record.contains("data") && record["data"].value("type", "") == "CRASH") issues.push_back(record);
        }
        return issues;
    }

    // Declared before the service, so the service is destroyed first and the home outlasts it.
    // Both are optional because a child leaves them empty.
    std::optional<testsupport::TempHome> home;
    std::optional<peers::LocalQAService> qa;
};

class CrashedRunTest : public EarlierRunFixture, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(CrashedRunTest, TheNextStartSendsOneCrashIssueAndDeletesTheEarlierFolder) {
    const CrashCase& c = GetParam();
    // The statement runs in the child only, so the SDK has not been started in the parent yet. The
    // empty pattern accepts whatever the child prints.
    EXPECT_EXIT(startThenDie(c.death), ::testing::KilledBySignal(c.signal), "");

    // Taken before startMarketMode, while the dead run's folder is the only one; afterwards the
    // live session has one too.
    const auto earlier = sessionFolders();
    ASSERT_EQ(earlier.size(), 1u) << "the crashed run's folder";
    // A reporter opened on the folder only asks whether a report is there. It does not read it, so
    // the report is still pending for the start below.
    ASSERT_TRUE(crash::CrashReporter({}, earlier[0]).hasPendingCrashReport());

    startMarketMode(qa->serverURL());
    // Waits for both the issue and the deletion of the folder, since either alone would let the
    // checks below run before the earlier session is finished with.
    const bool done = peers::runMainLoopUntil(
        [&] { return !crashIssues().empty() && !base::FileManager::defaultManager()->fileExistsAtPath(earlier[0]); },
        20);
    ASSERT_TRUE(done) << "packets received: " << qa->requests(peers::LocalQAService::Endpoint::Messages).size();

    const auto issues = crashIssues();
    // The wait ends with at least one issue; this check rules out a duplicate.
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0]["data"].value("message", ""), c.message);
    const std::string stack = issues[0]["data"]["debug_info"].value("stacktrace", "");
    EXPECT_THAT(stack, HasSubstr(c.crashLogLine));
    EXPECT_THAT(stack, HasSubstr("Thread 0 Crashed:"));
    // The memory-warning indicator the crashed run left is not reported as well.
    for (const auto& request : qa->requests(peers::LocalQAService::Endpoint::Messages))
        EXPECT_EQ(request.body.find("terminated by memory warning"), std::string::npos);
    ASSERT_EQ(sessionFolders().size(), 1u) << "only the live session's folder is left";
}

// The label becomes part of the test name, as in
// TheNextStartSendsOneCrashIssueAndDeletesTheEarlierFolder/Abort, so labels must be unique and
// free of spaces. The uncaught exception dies of SIGABRT like Abort does, yet its message must
// name the exception and not the signal.
INSTANTIATE_TEST_SUITE_P(
    QRNCrashCapture, CrashedRunTest,
    ::testing::Values(
        CrashCase{"SegmentationFault", Death::SegmentationFault, SIGSEGV,
                  "Application crashed with interruption signal SIGSEGV", "Exception Type:  SIGSEGV"},
        CrashCase{"Abort", Death::Abort, SIGABRT, "Application crashed with interruption signal SIGABRT",
                  "Exception Type:  SIGABRT"},
        CrashCase{"UncaughtException", Death::UncaughtException, SIGABRT,
                  "Name: NSInternalInconsistencyException\nReason:the child gave up",
                  "*** Terminating app due to uncaught exception 'NSInternalInconsistencyException', reason: 'the "
                  "child gave up'"},
        CrashCase{"StackOverflow", Death::StackOverflow, SIGSEGV,
                  "Application crashed with interruption signal SIGSEGV", "Exception Type:  SIGSEGV"},
        CrashCase{"WorkerStackOverflow", Death::WorkerStackOverflow, SIGSEGV,
                  "Application crashed with interruption signal SIGSEGV", "Exception Type:  SIGSEGV"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- A run that ended in order, or was killed

struct EndCase {
    const char* label;
    std::optional<testsupport::End> end;  // none: the program returns from main
    // How many memory-kill issues the next start must send. A value above 0 also means the
    // indicator file must still lie in the ended run's folder.
    size_t memoryKills;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.label; }

constexpr const char* ReturningChildVariable = "CRASHFLOW_RETURNING_CHILD";
constexpr const char* MemoryKillMessage = "Application was probably terminated by memory warning.";

// The child of the ReturnFromMain case, run by the test below in a process of its own.
TEST(QRNCrashCaptureChild, StartsAndReturnsFromMain) {
    // Skipped in an ordinary run. A skip also exits with 0, so the parent's status check would not
    // notice it, but the session folder it expects would then be absent.
    if (!std::getenv(ReturningChildVariable)) GTEST_SKIP() << "the child of EndedRunTest/ReturnFromMain";
    // Nothing follows, so the test program itself finishes and returns from main. A death test
    // cannot show this, because its child has to end inside the statement.
    startInParentHome();
}

[[noreturn]] void startThenEnd(testsupport::End end) {
    startInParentHome();
    testsupport::end(end);
}

class EndedRunTest : public EarlierRunFixture, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndedRunTest, OnlyAKilledRunIsReportedAsAMemoryKillAtTheNextStart) {
    const EndCase& c = GetParam();
    if (!c.end) {
        const int status =
            testsupport::runTestAlone("QRNCrashCaptureChild.StartsAndReturnsFromMain", ReturningChildVariable, "1");
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    } else if (*c.end == testsupport::End::Kill) {
        // SIGKILL cannot be caught, so the run gets no chance to remove its memory indicator.
        EXPECT_EXIT(startThenEnd(*c.end), ::testing::KilledBySignal(SIGKILL), "");
    } else {
        EXPECT_EXIT(startThenEnd(*c.end), ::testing::ExitedWithCode(0), "");
    }

    const auto earlier = sessionFolders();
    ASSERT_EQ(earlier.size(), 1u) << "the ended run's folder";
    // Checked before the next start, which deletes the folder. An orderly end must already have
    // removed the indicator, and only the killed run still has it.
    EXPECT_EQ(base::FileManager::defaultManager()->fileExistsAtPath(earlier[0] + "/" +
                                                                    QRNFileManagerService::MemoryIndicatorFileName),
              c.memoryKills > 0);

    // Counts afresh from all received packets on each call, adding 1 for each issue whose whole
    // message matches.
    auto memoryKills = [&] {
        size_t count = 0;
        for (const auto& issue : crashIssues()) count += issue["data"].value("message", "") == MemoryKillMessage;
        return count;
    };
    startMarketMode(qa->serverURL());
    ASSERT_TRUE(peers::runMainLoopUntil(
        [&] {
            // With 0 expected kills the first condition holds at once and the wait is for the
            // folder's deletion alone; with 1 the issue must have arrived too. The equality check
            // after the wait catches a surplus issue.
            return memoryKills() >= c.memoryKills && !base::FileManager::defaultManager()->fileExistsAtPath(earlier[0]);
        },
        20));
    EXPECT_EQ(memoryKills(), c.memoryKills);
}

INSTANTIATE_TEST_SUITE_P(QRNCrashCapture, EndedRunTest,
                         ::testing::Values(EndCase{"Exit", testsupport::End::Exit, 0},
                                           EndCase{"ReturnFromMain", std::nullopt, 0},
                                           EndCase{"Terminate", testsupport::End::Terminate, 0},
                                           EndCase{"ExitSteps", testsupport::End::ExitSteps, 0},
                                           EndCase{"Kill", testsupport::End::Kill, 1}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
