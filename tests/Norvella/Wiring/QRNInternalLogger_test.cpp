// The SDK's door: the facades and the internal logger, the start road with its set-up failures,
// the stop back to idle, the log road to the live session, the feedback and report calls, the
// console switch and the platform-log redirection.

#include "Norvella/Model/Settings/QLYSettings.h"
#include "Norvella/Model/Settings/TQDSettings.h"
#include "Norvella/Services/Logger/QRNLoggerController.h"
#include "Norvella/Services/Setup/QRNEditionServers.h"
#include "Norvella/Services/Setup/QRNLoggerSetupValidator.h"
#include "Norvella/Services/Shake/QRNMotionManagerHandler.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNZEVTheme.h"
#include "Norvella/UI/Reporting/QRNFeedbackHandler.h"
#include "Norvella/Utility/QRNMethodTable.h"
#include "Norvella/Services/Logging/QRNProxy.h"
#include "Norvella/Utility/QRNUtilities.h"
#include "Norvella/Wiring/QLYLogger.h"
#include "Norvella/Wiring/QRNInternalLogger.h"
#include "Norvella/Wiring/QRNNSLogChanger.h"
#include "Norvella/Wiring/TQDLogger.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Exception.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/Norvella/WiringTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace qrn;
using namespace wiringtest;

// A plain application key: it becomes the application id and changes nothing else.
constexpr const char* plainKey = "0123456789abcdef";
// The console app's key: configuration 1, server type 0.
constexpr const char* consoleAppKey = "1gu6g0g6f1f7r4w2w19cp";
// Configuration 2: beta on, which forces QA mode.
constexpr const char* betaKey = "1ga1b2c3g0g2g1b1f03ec";

// The validator of a host whose linker dropped the SDK's unreferenced classes.
class ValidatorWithoutCheckClass : public QRNLoggerSetupValidator {
public:
    // Cleared in the constructor, so a validator built during a start already reports the linker
    // flags as wrong.
    ValidatorWithoutCheckClass() { otherLinkerFlagsSetCorrectly = false; }
};

class DefaultModuleWithoutCheckClass : public StandInDefaultModule {
public:
    void configure() override {
        StandInDefaultModule::configure();
        bindClassToClass<ValidatorWithoutCheckClass, QRNLoggerSetupValidator>();
    }
};

// Idle, with a default injector whose start modules carry the stand-ins, and fresh facade settings.
template <typename DefaultModule = StandInDefaultModule>
void resetToIdle() {
    // A stop replaces both the default logger and the injector, so the logger is looked up again
    // below instead of being kept. The injector has to be in place before the settings are set,
    // because they go to the logger that the current injector supplies.
    if (auto logger = QRNInternalLogger::defaultLogger()) logger->stop();
    di::setDefaultInjector(di::createInjector(std::make_shared<DefaultModule>()));
    QRNInternalLogger::defaultLogger()->setInternalSettings(std::make_shared<TQDSettings>());
}

// Null while idle, after a stop and after a refused server address. A set-up that raises leaves a
// controller here that was never started, so a non-null result alone does not prove a running
// session.
std::shared_ptr<QRNLoggerController> runningController() { return QRNInternalLogger::defaultLogger()->controller(); }

// Asks the controller's own injector, not the default one, because each start builds its own. The
// result therefore changes with every start and is null when there is no controller.
std::shared_ptr<RecordingSession> liveSession() {
    auto controller = runningController();
    return controller && controller->injector ? controller->injector->getObject<RecordingSession>() : nullptr;
}

// The same lookup for other types. It is useful for types bound as singletons, where the object
// returned is the one the running logger works with.
template <typename T>
std::shared_ptr<T> runningSingleton() {
    auto controller = runningController();
    return controller && controller->injector ? controller->injector->getObject<T>() : nullptr;
}

// Brings process-wide state to a known point around each test: the journal, the migration tasks,
// the language provider, the default injector, the exception hook, the current theme and the debug
// switch. A test that changes another global has to restore it here as well.
class QRNInternalLoggerTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override {
        // Tests count journal entries from zero. The reset further down adds none as long as the
        // previous test's teardown left the logger idle.
        Journal::shared().clear();
        MigrationPlan::tasks().clear();
        // Fixes the language, since some tests compare user-visible texts such as the feedback
        // form's title.
        QRNStringsManager::setPreferredLanguagesProvider([] { return std::vector<std::string>{"en"}; });
        resetToIdle();
    }
    void TearDown() override {
        // The stop comes first because it replaces the default logger; the debug switch is then
        // set on the new one. The exception hook outlives a stop and has to be taken out by hand.
        QRNInternalLogger::defaultLogger()->stop();
        QRNInternalLogger::defaultLogger()->setDebugModeEnabled(false);
        base::setUncaughtExceptionHandler(nullptr);
        QRNThemeManager::setCurrentTheme(nullptr);
        QRNStringsManager::setPreferredLanguagesProvider(nullptr);
    }

    // Read afresh on each call, because a stop puts a new settings object in place. A pointer
    // saved before a stop would still show the old values.
    static std::shared_ptr<QRNPrivateSetting> settings() { return TQDLogger::settings(); }
};

// Follows one market start from end to end: the chosen module and handler, the settings derived
// from the key, and what the session saw when it was created.
TEST_F(QRNInternalLoggerTest, MarketStartAppliesTheModeBeforeTheSessionExists) {
    qrntest::LogCapture log;
    settings()->setMode(2);  // the console app's mode, stored as 1
    TQDLogger::startNewSessionWithApplicationKey(consoleAppKey);

    auto controller = runningController();
    ASSERT_TRUE(controller);
    // The type of the injector's module is the visible sign of which kind of start was chosen.
    EXPECT_TRUE(std::dynamic_pointer_cast<QRNModuleMarket>(controller->injector->module()));
    EXPECT_TRUE(std::dynamic_pointer_cast<QRNFeedbackHandler>(controller->feedbackHandler));
    // Compares pointers: the controller works on the very object the host configured, not on a
    // copy.
    EXPECT_EQ(controller->settings, settings()->settingsImplementation());

    auto s = settings();
    EXPECT_EQ(s->applicationId(), consoleAppKey);
    EXPECT_EQ(s->mode(), 1);
    EXPECT_TRUE(s->pushLogOnlyOnIssueOrCrash());
    EXPECT_FALSE(s->sendPrivateDataInConditions());
    EXPECT_TRUE(s->productionFeedbackEnabled());
    EXPECT_EQ(s->crashReporterSymbolicationStrategy(), 0u);
    // Holds whether or not the build names a service, since without one both sides are empty.
    EXPECT_EQ(s->serverURL(), QRNEditionServerURL(false));
    EXPECT_EQ(s->requestNorvellaMode(), "MARKET_MODE");
    EXPECT_EQ(s->libraryVersionNumber(), 2249);

    // The live session was made after the configuration: market mode never pushes on its own.
    auto session = liveSession();
    // The fields ending in AtStart keep what the session read while it was being made. Settings
    // applied too late would look right in the checks above and fail here.
    ASSERT_TRUE(session);
    EXPECT_EQ(session->pushLogOnlyOnIssueOrCrashAtStart, true);
    EXPECT_EQ(session->symbolicationStrategyAtStart, 0u);

    EXPECT_EQ(Journal::shared().count("login"), 1u);
    EXPECT_EQ(Journal::shared().count("exception hook"), 1u);
    EXPECT_TRUE(base::uncaughtExceptionHandler());
    EXPECT_TRUE(std::dynamic_pointer_cast<QRNZEVTheme>(QRNThemeManager::currentTheme()));

    bool startedLine = false;
    // Searching backwards from position 0 can only match at the start of the line, so this is a
    // prefix test. The text after the prefix is left open.
    for (const auto& line : log.lines())
        startedLine = startedLine || line.rfind("W2R started with settings: <TQDSettings: ", 0) == 0;
    EXPECT_TRUE(startedLine);
}

TEST_F(QRNInternalLoggerTest, QAStartsChooseTheirModule) {
    struct Case {
        const char* name;
        const char* key;
        long long mode;
        bool withRovik;
        bool rovikModule;
    };
    // The last case asks for mode 1, which gives a market start with a plain key, so ending up in
    // QA mode there can only be the key's doing.
    const std::vector<Case> cases = {
        {"QA mode", plainKey, 0, false, false},
        {"testing service", plainKey, 0, true, true},
        {"a beta key forces QA mode", betaKey, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a reset, as settings from the previous case would otherwise carry over
        // into the next start.
        resetToIdle();
        settings()->setMode(c.mode);
        settings()->setWithRovik(c.withRovik);
        TQDLogger::startNewSessionWithApplicationKey(c.key);

        auto controller = runningController();
        ASSERT_TRUE(controller);
        auto module = controller->injector->module();
        EXPECT_TRUE(std::dynamic_pointer_cast<QRNModuleQA>(module));
        // For the testing service this cast and the one above both succeed on the same module, so
        // the Rovik module is itself a QA module. Only this check tells the two apart.
        EXPECT_EQ(std::dynamic_pointer_cast<QRNModuleRovikQA>(module) != nullptr, c.rovikModule);
        EXPECT_TRUE(std::dynamic_pointer_cast<QRNSilentFeedbackHandler>(controller->feedbackHandler));
        EXPECT_EQ(settings()->requestNorvellaMode(), "QA_MODE");
        EXPECT_EQ(liveSession()->pushLogOnlyOnIssueOrCrashAtStart, false);
        // QA starts use strategy 3, where the market start uses 0.
        EXPECT_EQ(liveSession()->symbolicationStrategyAtStart, 3u);
        EXPECT_EQ(Journal::shared().count("login"), 1u);
        // The next case again expects exactly one login.
        Journal::shared().clear();
    }
}

// A build that names no QA service: the console app's start goes on and says once that nothing
// is sent, however often it starts.
TEST_F(QRNInternalLoggerTest, WithoutAQAServiceTheStartGoesOnAndSaysOnceThatNothingIsSent) {
    // With a service named, the settings would hold an address and the test's premise would be
    // gone, so it is skipped and not failed.
    if (QRNEditionServerURL(false)) GTEST_SKIP() << "this build names a QA service";
    qrntest::LogCapture log;
    for (int start = 0; start < 2; ++start) {
        settings()->setMode(2);
        TQDLogger::startNewSessionWithApplicationKey(consoleAppKey);
        ASSERT_TRUE(runningController());
        EXPECT_FALSE(settings()->serverURL());
    }
    EXPECT_EQ(log.count("Norvella: no QA service address is set: records are kept on disk and nothing is sent"), 1u);
}

// A set-up error raises to the host, unlike an invalid address, which is only logged. Both cases
// use the same key and differ only in how the idle state is prepared.
TEST_F(QRNInternalLoggerTest, IncompleteSetUpRaisesAndDoesNotStart) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string reason;
    };
    // Each preparation resets for itself, because the case before leaves a controller behind and
    // the second one needs a different default module.
    const std::vector<Case> cases = {
        {"no server address",
         [] {
             resetToIdle();
             // The reset has just cleared any address, so server type 1 finds none configured.
             TQDLogger::settings()->setServerType(1);
         },
         "Please make sure you have configured server address with method [[W2RLogger settings] setServerURL:]"},
        {"linker flags", [] { resetToIdle<DefaultModuleWithoutCheckClass>(); },
         "Please make sure you have added -all_load and -ObjC to OTHER_LINKER_FLAGS of your project"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        Journal::shared().clear();
        try {
            TQDLogger::startNewSessionWithApplicationKey(plainKey);
            // Reached only when the start returns normally. It records the failure without leaving
            // the loop, so the remaining case still runs.
            ADD_FAILURE() << "no exception";
        } catch (const base::Exception& e) {
            EXPECT_EQ(e.name(), "W2R: Setup incomplete");
            EXPECT_EQ(e.reason(), c.reason);
        }
        // The controller stays, never started.
        EXPECT_TRUE(runningController());
        // Neither a login nor an exception hook: validation comes before both, so a failed set-up
        // leaves the host's crash handling untouched.
        EXPECT_EQ(Journal::shared().count("login"), 0u);
        EXPECT_EQ(Journal::shared().count("exception hook"), 0u);
    }
}

TEST_F(QRNInternalLoggerTest, InvalidServerAddressStopsWithFreshSettings) {
    auto before = settings();
    // Differs from the default of 0, so the check at the end can tell fresh settings from the old
    // ones.
    before->setMode(1);
    before->setServerURL("https://QA.example.com");
    qrntest::LogCapture log;
    TQDLogger::startNewSessionWithApplicationKey(plainKey);

    // The start returns without raising, but takes the controller down again.
    EXPECT_FALSE(runningController());
    EXPECT_TRUE(
        log.contains("The server URL https://QA.example.com is invalid. Please provide valid server URL address."));
    // The stop road ran although no login had happened, so it has to cope with a controller that
    // never got that far.
    EXPECT_EQ(Journal::shared().count("network cancelled"), 1u);
    EXPECT_EQ(Journal::shared().count("login"), 0u);

    // What the host had set is gone: a start now would run in QA mode.
    auto after = settings();
    ASSERT_TRUE(after);
    // The old object is still held by this test, so its address cannot be reused and unequal
    // pointers really mean a new object.
    EXPECT_NE(after, before);
    EXPECT_EQ(std::dynamic_pointer_cast<base::Object>(after)->className(), "TQDSettings");
    EXPECT_EQ(after->mode(), 0);
    EXPECT_EQ(after->serverURL(), std::nullopt);
}

// The host never calls stop between the two starts; the second start has to do that itself.
TEST_F(QRNInternalLoggerTest, SecondStartStopsTheRunningControllerFirst) {
    settings()->setMode(1);
    TQDLogger::startNewSessionWithApplicationKey(plainKey);
    // Holding the first controller and session keeps them alive, which makes the pointer
    // comparisons below reliable.
    auto first = runningController();
    auto firstSession = liveSession();
    TQDLogger::startNewSessionWithApplicationKey(plainKey);
    auto second = runningController();

    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_NE(first->injector, second->injector);
    EXPECT_NE(firstSession, liveSession());
    // Keeps three kinds of entry and drops the rest, so only their relative order matters. The old
    // session is cancelled and its indicator cleared before the new login, so the two never
    // overlap.
    std::vector<std::string> road;
    for (const auto& entry : Journal::shared().entries())
        if (entry == "login" || entry == "network cancelled" || entry == "memory indicator cleared")
            road.push_back(entry);
    EXPECT_EQ(road, (std::vector<std::string>{"login", "network cancelled", "memory indicator cleared", "login"}));
}

// Begins with a running session, so the test also shows that a negative mode ends what was running
// and does not merely decline to start.
TEST_F(QRNInternalLoggerTest, NegativeModeStaysIdleWithOneWarning) {
    settings()->setMode(1);
    TQDLogger::startNewSessionWithApplicationKey(plainKey);
    ASSERT_TRUE(runningController());
    Journal::shared().clear();

    settings()->setMode(-1);
    // Switched on before the capture begins, since the debug switch governs the SDK's console
    // lines and the warning is counted there.
    QRNInternalLogger::defaultLogger()->setDebugModeEnabled(true);
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(TQDLogger::startNewSessionWithApplicationKey(plainKey));
    const std::string lines = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(runningController());
    EXPECT_EQ(Journal::shared().count("network cancelled"), 1u);
    EXPECT_EQ(Journal::shared().count("login"), 0u);
    size_t warnings = 0;
    // Each search resumes one character after the last hit; resuming at the hit itself would find
    // the same warning forever.
    for (size_t at = lines.find("[WARNING]"); at != std::string::npos; at = lines.find("[WARNING]", at + 1)) ++warnings;
    EXPECT_EQ(warnings, 1u) << lines;
    // Not the stop road: the settings stay as the host set them.
    EXPECT_EQ(settings()->mode(), -1);
}

TEST_F(QRNInternalLoggerTest, StopReturnsToIdleWithFreshSettings) {
    auto oldSettings = settings();
    oldSettings->setMode(1);
    // The default is on. Turning it off here lets the later check prove that the setting went back
    // to its default.
    oldSettings->setReportOnShakeEnabled(false);
    TQDLogger::startNewSessionWithApplicationKey(plainKey);
    // The old logger and injector are held because the default ones are replaced during the stop.
    auto oldLogger = QRNInternalLogger::defaultLogger();
    auto oldInjector = di::defaultInjector();
    ASSERT_TRUE(oldLogger->controller());

    oldLogger->stop();

    auto logger = QRNInternalLogger::defaultLogger();
    EXPECT_NE(logger, oldLogger);
    EXPECT_NE(di::defaultInjector(), oldInjector);
    EXPECT_FALSE(logger->controller());
    // Code still holding the old logger finds it idle too, so it cannot reach the stopped session
    // through it.
    EXPECT_FALSE(oldLogger->controller());
    EXPECT_EQ(Journal::shared().count("network cancelled"), 1u);

    auto fresh = settings();
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, oldSettings);
    EXPECT_EQ(std::dynamic_pointer_cast<base::Object>(fresh)->className(), "TQDSettings");
    EXPECT_EQ(fresh->mode(), 0);
    EXPECT_TRUE(fresh->isReportOnShakeEnabled());
    // Without a version code from the host the settings fall back to "1", and the expected value
    // is built by the same rule.
    EXPECT_EQ(fresh->applicationVersionCode(), QRNUtilities::applicationVersionCode().value_or("1"));

    // Everything that reads the default injector sees the new one.
    EXPECT_EQ(QRNStringsManager::sharedManager(), di::defaultInjector()->getObject<QRNStringsManager>());
    // The exception hook stays.
    EXPECT_TRUE(base::uncaughtExceptionHandler());
}

// All cases log into one live session and nothing is cleared between them. The messages must
// therefore stay distinct, or the check for exactly one record would fail.
TEST_F(QRNInternalLoggerTest, LogRoadToTheLiveSession) {
    settings()->setMode(1);
    TQDLogger::startNewSessionWithApplicationKey(plainKey);
    ASSERT_TRUE(liveSession());

    struct Case {
        const char* name;
        std::function<void()> call;
        std::string message;
        std::int32_t level;
        std::optional<std::string> tag;
        std::optional<std::string> line;  // none: no debug information
        // Whether the message also appears in the platform log. The session gets its record either
        // way.
        bool echoed;
    };
    // In the first case the percent signs arrive unchanged, because this call takes a finished
    // message and does no formatting. A call that gives no line number is recorded with line "-1".
    const std::vector<Case> cases = {
        {"log: is not a format", [] { TQDLogger::log("50% done %d"); }, "50% done %d", QRNInternalLogLevelInfo,
         std::nullopt, "-1", true},
        {"VERBOSE carries no debug information", [] { TQDLogger::log("quiet", QRNInternalLogLevelVerbose); }, "quiet",
         QRNInternalLogLevelVerbose, std::nullopt, std::nullopt, true},
        {"the format family",
         [] {
             // The placeholders take their arguments in order: %d becomes 500 and %@ takes the
             // string, giving "status 500 of GET".
             TQDLogger::logWithLevel(QRNInternalLogLevelWarning, "net", 42, "Fetch.cpp", "fetch()",
                                     base::captureCallStack(), "status %d of %@", 500, std::string("GET"));
         },
         "status 500 of GET", QRNInternalLogLevelWarning, "net", "42", true},
        {"without echo",
         [] {
             // The false after the empty call stack turns the echo off; the format and its
             // arguments follow it.
             TQDLogger::logWithLevel(QRNInternalLogLevelError, std::nullopt, 7, std::nullopt, std::nullopt, {}, false,
                                     "kept %d", 1);
         },
         "kept 1", QRNInternalLogLevelError, std::nullopt, "7", false},
        // The level is read as unsigned: a negative one counts as above INFO.
        {"negative level", [] { QRNInternalLogger::log("odd", -1); }, "odd", -1, std::nullopt, "-1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so an earlier echo cannot satisfy the check at the end of
        // the loop.
        qrntest::LogCapture log;
        c.call();
        auto records = liveSession()->recordsWithMessage(c.message);
        // Stops the test here when nothing was recorded, since taking the front of an empty list
        // would be undefined.
        ASSERT_EQ(records.size(), 1u);
        const auto& record = records.front();
        EXPECT_EQ(record->logLevel(), c.level);
        EXPECT_EQ(record->logType(), QRNLogTypeDebug);
        EXPECT_EQ(record->logTag(), c.tag);
        // Debug information has to be present exactly when the case names a line. It is asserted
        // because the next step reads through the pointer.
        ASSERT_EQ(record->debugInfo() != nullptr, c.line.has_value());
        if (c.line) {
            EXPECT_EQ(record->debugInfo()->lineNumber(), c.line);
        }
        EXPECT_EQ(log.contains(c.message), c.echoed);
    }
    // The session still holds the records from the loop, so two of them are looked up again for
    // details the table does not cover.
    auto formatted = liveSession()->recordsWithMessage("status 500 of GET").front()->debugInfo();
    EXPECT_EQ(formatted->fileName(), "Fetch.cpp");
    EXPECT_EQ(formatted->method(), "fetch()");
    EXPECT_FALSE(formatted->stackTrace().value_or("").empty());
    // Without a call stack the key is still there, empty.
    auto plain = liveSession()->recordsWithMessage("50% done %d").front()->dictionaryRepresentation();
    // The default is a null value, not an empty string, so a missing key would fail here and not
    // pass as empty.
    EXPECT_EQ(plain["data"]["debug_info"].value("stacktrace", base::Value()), "");
}

// A plain class that knows nothing about logging. Calls by name reach it through the entry the
// test adds to the method table.
class LoggedGreeter : public base::Object {
public:
    std::string greet(const std::string& name) const { return "hello " + name; }
};
using LoggedGreeting = std::string(LoggedGreeter&, const std::string&);

TEST_F(QRNInternalLoggerTest, ObjectsRegisteredForLoggingAreProxiedOnlyWhileRunning) {
    // The method table is shared by the process, so a static initialiser registers the class once
    // even when the test is repeated in the same run.
    static bool registered = [] {
        // Derived from the type, as the record's tag is further down; a name typed by hand could
        // differ from it.
        const std::string name = base::demangledClassName(typeid(LoggedGreeter));
        QRNMethodTable::shared().registerClass(name, std::nullopt);
        QRNMethodTable::shared().addMethod(
            name, "greet",
            QRNMakeMethod<LoggedGreeting>([](LoggedGreeter& g, const std::string& n) { return g.greet(n); }));
        return true;
    }();
    (void)registered;
    auto greeter = std::make_shared<LoggedGreeter>();
    // With no session the same pointer comes back, so a host may call this early without getting a
    // proxy.
    EXPECT_EQ(TQDLogger::registerObjectForLogging(greeter), greeter) << "before a start";

    settings()->setMode(1);
    TQDLogger::startNewSessionWithApplicationKey(plainKey);
    ASSERT_TRUE(liveSession());
    auto logged = TQDLogger::registerObjectForLogging(greeter);
    ASSERT_NE(logged, greeter);
    EXPECT_EQ(std::dynamic_pointer_cast<QRNProxy>(logged)->object(), greeter);
    // Sent by name through the proxy, the call returns the real object's answer and leaves a
    // "called greet" record on the way.
    EXPECT_EQ(QRNSendMessage<LoggedGreeting>(logged, "greet", std::string("tester")), "hello tester");
    auto records = liveSession()->recordsWithMessage("called greet");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->logType(), QRNLogTypeMethod);
    EXPECT_EQ(records[0]->logTag(), base::demangledClassName(typeid(LoggedGreeter)));
    // Null passes through unwrapped even while a session runs.
    EXPECT_EQ(QLYLogger::registerObjectForLogging(nullptr), nullptr);

    QRNInternalLogger::defaultLogger()->stop();
    // The object itself was not changed by the earlier wrapping, so after a stop it comes back as
    // it is.
    EXPECT_EQ(TQDLogger::registerObjectForLogging(greeter), greeter) << "after a stop";
}

TEST_F(QRNInternalLoggerTest, CallsWithoutAControllerReachNothing) {
    // Shared by both idle states the test covers: before the first start and after a stop. A new
    // facade call that needs a controller belongs in this list.
    auto idleCalls = [] {
        TQDLogger::log("dropped");
        TQDLogger::logWithLevel(QRNInternalLogLevelError, "t", 1, "f", "m", {}, "dropped %d", 2);
        TQDLogger::flush();
        TQDLogger::showReportScreen();
        TQDLogger::showFeedbackScreen();
        TQDLogger::showBugScreen();
        TQDLogger::sendFeedback("dropped");
        TQDLogger::logApplicationException(base::Exception("E", "R"));
        TQDLogger::reportCrashWithMessage("boom", "trace");
        // The exception hook stays installed after a stop, so this function can be called with no
        // controller and has to cope with that.
        QRNHandleUncaughtException(base::Exception("E", "R"));
    };
    {
        qrntest::LogCapture log;
        idleCalls();
        EXPECT_TRUE(log.lines().empty());  // not even echoed
    }
    EXPECT_TRUE(Journal::shared().entries().empty());

    // The second round starts and stops once, so that leftovers of a past session would show up.
    settings()->setMode(1);
    TQDLogger::startNewSessionWithApplicationKey(plainKey);
    QRNInternalLogger::defaultLogger()->stop();
    resetToIdle();
    // The start and the stop wrote entries of their own, which would hide whether the idle calls
    // add any.
    Journal::shared().clear();
    {
        qrntest::LogCapture log;
        idleCalls();
        EXPECT_TRUE(log.lines().empty());
    }
    EXPECT_TRUE(Journal::shared().entries().empty());
}

TEST_F(QRNInternalLoggerTest, ReportCallsReachTheRunningHandlers) {
    settings()->setMode(1);
    TQDLogger::startNewSessionWithApplicationKey(plainKey);
    // Removes the entries of the start, so that the whole journal can be compared below. That also
    // catches a call that reaches two handlers or the wrong one.
    Journal::shared().clear();

    TQDLogger::flush();
    TQDLogger::showReportScreen();
    TQDLogger::showFeedbackScreen();
    TQDLogger::showBugScreen();
    EXPECT_EQ(Journal::shared().entries(), (std::vector<std::string>{"flush", "report problem screen",
                                                                     "report feedback screen", "report bug screen"}));
}

TEST_F(QRNInternalLoggerTest, ExceptionsReachTheExceptionHandler) {
    settings()->setMode(1);
    TQDLogger::startNewSessionWithApplicationKey(plainKey);
    auto handler = std::dynamic_pointer_cast<RecordingExceptionHandler>(runningController()->exceptionHandler);
    ASSERT_TRUE(handler);

    TQDLogger::logApplicationException(base::Exception("BadState", "the reason"));
    EXPECT_EQ(handler->lastName, "BadState");
    EXPECT_EQ(handler->lastReason, "the reason");
    ASSERT_TRUE(handler->lastDebugInfo);
    // The exception was built from a name and a reason alone, yet a non-empty stack trace arrives
    // with it.
    EXPECT_FALSE(handler->lastDebugInfo->stackTrace().value_or("").empty());

    TQDLogger::reportCrashWithMessage("boom", "\tframe 0\n");
    // The message takes the place of the exception's name, the reason stays empty, and the trace
    // is passed on unchanged, tab and line break included.
    EXPECT_EQ(handler->lastName, "boom");
    EXPECT_EQ(handler->lastReason, std::nullopt);
    EXPECT_EQ(handler->lastDebugInfo->stackTrace(), "\tframe 0\n");

    Journal::shared().clear();
    // Calls the installed hook directly, as a really uncaught exception would end the test
    // process. The host's own entry point on the next line must lead to the same handler.
    base::uncaughtExceptionHandler()(base::Exception("Uncaught", "r"));
    TQDHandleUncaughtException(base::Exception("FromHost", "r"));
    EXPECT_EQ(Journal::shared().entries(), (std::vector<std::string>{"crashed: Uncaught", "crashed: FromHost"}));
}

// Takes the same requests through three states: idle, where asking for the form raises; QA mode,
// where they are swallowed; and market mode, where they are carried out.
TEST_F(QRNInternalLoggerTest, FeedbackByMode) {
    // Before a start nothing takes the request.
    try {
        TQDLogger::feedback();
        ADD_FAILURE() << "no exception";
    } catch (const base::Exception& e) {
        EXPECT_EQ(e.name(), "W2R: session not started");
        EXPECT_EQ(e.reason(),
                  "You tried to use [W2RLogger feedback] before [W2RLogger startNewSessionWithApplicationKey]");
    }

    // QA mode keeps the silent handler: nothing shown, nothing logged, nothing raised.
    settings()->setMode(0);
    TQDLogger::startNewSessionWithApplicationKey(plainKey);
    EXPECT_NO_THROW(TQDLogger::feedback());
    TQDLogger::sendFeedback("ignored");
    EXPECT_EQ(Journal::shared().count("jump-in"), 0u);
    // The session may hold other kinds of object, so each one is tested by cast and none may be an
    // issue.
    for (const auto& object : liveSession()->objects()) EXPECT_FALSE(std::dynamic_pointer_cast<QRNIssue>(object));

    resetToIdle();
    settings()->setMode(1);
    TQDLogger::startNewSessionWithApplicationKey(plainKey);
    // Fetched after the start, because the window manager belongs to this start's injector.
    auto windows = runningSingleton<RecordingWindowManager>();
    ASSERT_TRUE(windows);
    TQDLogger::feedback();
    TQDLogger::feedback("Rate us", "");
    ASSERT_EQ(windows->shown.size(), 2u);
    // Without arguments the form uses its default texts. The second call passes an empty
    // placeholder, which is kept as given and not replaced by the default.
    EXPECT_EQ(windows->shown[0]->feedbackTitle(), "Feedback");
    EXPECT_EQ(windows->shown[0]->feedbackPlaceholder(), "Write your feedback here");
    EXPECT_EQ(windows->shown[1]->feedbackTitle(), "Rate us");
    EXPECT_EQ(windows->shown[1]->feedbackPlaceholder(), "");

    // With an SDK window on screen the form is not shown, and still nothing is raised.
    windows->displayed = true;
    EXPECT_NO_THROW(TQDLogger::feedback("Again"));
    // Still two forms: the third request was dropped, not queued for later.
    EXPECT_EQ(windows->shown.size(), 2u);

    TQDLogger::sendFeedback("Great app");
    // The newest object is the one just sent. The window flag is still set, so sending feedback
    // directly does not depend on the form being free.
    auto issue = std::dynamic_pointer_cast<QRNIssue>(liveSession()->objects().back());
    ASSERT_TRUE(issue);
    EXPECT_EQ(issue->issueType(), QRNIssueTypeFeedback);
    EXPECT_EQ(issue->issueMessage(), "Great app");
}

// A motion manager registered while idle is kept by the handler of the idle logger.
TEST_F(QRNInternalLoggerTest, MotionManagerGoesToTheDefaultInjectorHandler) {
    auto motionManager = std::make_shared<sys::MotionManager>();
    TQDLogger::registerMotionManager(motionManager);
    EXPECT_EQ(QRNInternalLogger::defaultLogger()->motionManagerHandler->motionManager(), motionManager);

    settings()->setMode(1);
    TQDLogger::startNewSessionWithApplicationKey(plainKey);
    auto startHandler = runningSingleton<QRNMotionManagerHandler>();
    ASSERT_TRUE(startHandler);
    // The start's injector makes a handler of its own, so the earlier registration is not carried
    // over to it.
    EXPECT_EQ(startHandler->motionManager(), nullptr);
}

TEST_F(QRNInternalLoggerTest, DebugSwitchGovernsTheConsoleLines) {
    struct Case {
        bool enabled;
        const char* variable;
    };
    for (const Case c : {Case{true, "YES"}, Case{false, "NO"}}) {
        resetToIdle();
        settings()->setMode(1);
        // Set after the reset, which installs another logger. The switch also writes YES or NO
        // into the environment variable, which the next check reads.
        QRNInternalLogger::defaultLogger()->setDebugModeEnabled(c.enabled);
        EXPECT_EQ(base::environmentVariable("QRN_DEBUG"), c.variable);
        // The capture has to begin before the start, because the line looked for is written during
        // it.
        testing::internal::CaptureStderr();
        TQDLogger::startNewSessionWithApplicationKey(plainKey);
        const std::string lines = testing::internal::GetCapturedStderr();
        // Checks both directions: the line must appear when the switch is on and be absent when it
        // is off.
        EXPECT_EQ(lines.find("[QRN]Starting W2R\n") != std::string::npos, c.enabled) << lines;
    }
}

TEST_F(QRNInternalLoggerTest, FacadesInstallTheirOwnSettingsWhenNoneIsSet) {
    struct Case {
        const char* name;
        std::function<void()> initializeSettings;
        const char* settingsClass;
    };
    const std::vector<Case> cases = {
        {"TQDLogger", [] { TQDLogger::initializeSettings(); }, "TQDSettings"},
        {"QLYLogger", [] { QLYLogger::initializeSettings(); }, "QLYSettings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto logger = QRNInternalLogger::defaultLogger();
        // Takes the settings away, since a facade installs its own only when the logger has none.
        logger->setInternalSettings(std::shared_ptr<QRNPrivateSetting>());
        c.initializeSettings();
        auto installed = QRNInternalLogger::settings();
        ASSERT_TRUE(installed);
        EXPECT_EQ(std::dynamic_pointer_cast<base::Object>(installed)->className(), c.settingsClass);
        // Only when none is set.
        TQDLogger::initializeSettings();
        // Both facades are asked again, so the one that did not come first is shown not to replace
        // the other's settings.
        QLYLogger::initializeSettings();
        EXPECT_EQ(QRNInternalLogger::settings(), installed);
        // A stop makes fresh settings of the same class.
        logger->stop();
        // Settings of the second facade come back as that facade's class, so a stop does not fall
        // back to one fixed type.
        EXPECT_EQ(std::dynamic_pointer_cast<base::Object>(QRNInternalLogger::settings())->className(), c.settingsClass);
        resetToIdle();
    }
    EXPECT_EQ(QLYLogger::defaultSettings(), QLYLogger::settings());
}

// ---- Process-wide effects, each seen from a fresh process.

// Runs the scenario in a child process; its failures come back as the child's standard error.
void inFreshProcess(const std::function<std::string()>& scenario) {
    // In this style the child runs the test program anew instead of continuing from a copy of this
    // process, so singletons and environment changes left by earlier tests are not there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child leaves with code 0 only when the scenario returned no failure text. It exits
    // without running static destructors, which is why the text is flushed first.
    EXPECT_EXIT(
        {
            const std::string failures = scenario();
            std::fputs(failures.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(failures.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(QRNInternalLoggerFirstUse, TurnsTheConsoleLinesOff) {
    inFreshProcess([] {
        // Set to the opposite of the expected value, so a first use that leaves the variable alone
        // is noticed.
        base::setEnvironmentVariable("QRN_DEBUG", "YES");
        // The first call makes the default logger, and the variable is read only after that.
        TQDLogger::settings();
        auto value = base::environmentVariable("QRN_DEBUG");
        std::string failures;
        if (value != "NO") failures += "QRN_DEBUG is " + value.value_or("unset") + " after first use\n";
        if (!TQDLogger::settings() ||
            std::dynamic_pointer_cast<base::Object>(TQDLogger::settings())->className() != "TQDSettings")
            failures += "no TQDSettings after first use\n";
        return failures;
    });
}

// Redirection cannot be undone within a process, so this runs in a child and leaves the platform
// log of the other tests alone.
TEST(QRNNSLogChanger, RedirectsThePlatformLogOnceAndForGood) {
    inFreshProcess([] {
        // No fixture is at work here, so the temporary home, the language provider and the reset
        // are set up by hand.
        testsupport::TempHome home;
        std::string failures;
        // Collects failures as text, because the parent judges the child by its exit code and
        // error output. Later checks still run after one has failed.
        auto check = [&](bool ok, const std::string& what) {
            if (!ok) failures += what + "\n";
        };
        QRNStringsManager::setPreferredLanguagesProvider([] { return std::vector<std::string>{"en"}; });
        resetToIdle();

        // Market mode never redirects, whatever the flag says.
        TQDLogger::settings()->setMode(1);
        TQDLogger::settings()->setSendAllNSLogToServer(true);
        TQDLogger::startNewSessionWithApplicationKey(plainKey);
        base::log("market line");
        check(!QRNNSLogChanger::isRedirectionInstalled(), "installed by a market start");
        // The session is tested first, so a missing one is reported as a failure and not
        // dereferenced.
        check(liveSession() && liveSession()->recordsWithMessage("market line").empty(), "market line recorded");

        TQDLogger::settings()->setMode(0);
        // Started on top of the running market session, which this start stops by itself.
        TQDLogger::startNewSessionWithApplicationKey(plainKey);
        check(QRNNSLogChanger::isRedirectionInstalled(), "not installed by a QA start");
        // Begins after the start, so the start's own lines stay out of the captured text.
        testing::internal::CaptureStderr();
        base::log("host line");
        TQDLogger::log("echoed", QRNInternalLogLevelWarning);
        const std::string console = testing::internal::GetCapturedStderr();

        // A redirected line is an INFO record as a log: call makes it: line -1, an empty stack.
        auto isRedirected = [](const std::shared_ptr<QRNLogObject>& record) {
            return record->logLevel() == QRNInternalLogLevelInfo && record->debugInfo() &&
                   record->debugInfo()->lineNumber() == "-1" && record->debugInfo()->stackTrace() == "" &&
                   !record->logTag();
        };
        auto session = liveSession();
        check(session != nullptr, "no live session");
        if (session) {
            auto host = session->recordsWithMessage("host line");
            check(host.size() == 1 && isRedirected(host[0]), "host line is not one redirected INFO record");
            // The echoed platform-log line first, then the host's own record.
            auto echoed = session->recordsWithMessage("echoed");
            // With redirection on, an echoed call is recorded twice: once when its echo passes
            // through the platform log at INFO, and once directly at its own level.
            check(echoed.size() == 2, "echoed line gave " + std::to_string(echoed.size()) + " records");
            // The size is checked again because a failed check does not stop the scenario, and
            // indexing a shorter list would be undefined.
            if (echoed.size() == 2) {
                check(isRedirected(echoed[0]), "echo record is not a redirected INFO record");
                check(echoed[1]->logLevel() == QRNInternalLogLevelWarning, "host record is not at WARNING");
            }
        }
        // Redirection adds a record without swallowing the line, so both texts still reach the
        // console.
        check(console.find("host line") != std::string::npos && console.find("echoed") != std::string::npos,
              "redirected lines missing from the console: " + console);

        // Nothing undoes it: after a stop, and a market start, lines are still recorded.
        QRNInternalLogger::defaultLogger()->stop();
        resetToIdle();
        TQDLogger::settings()->setMode(1);
        TQDLogger::startNewSessionWithApplicationKey(plainKey);
        base::log("after restart");
        // Exactly one record: the new market session receives the line, and the second start has
        // not installed the redirection twice.
        check(liveSession() && liveSession()->recordsWithMessage("after restart").size() == 1,
              "redirection undone by a stop");
        return failures;
    });
}

}  // namespace
