// The older edition's facade: what it does before and after a start, the set-up errors it
// raises, the two environment switches, the deprecated start with a mode string, the logging
// proxy, the exception paths and the mode manager's start sequence.

#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/Foundation/FileManager.h"
#include "Quillory/PreProduction/QAMode/QLYQAModeHandler.h"
#include "Quillory/Shared/Model/QLYFeedbackComposer.h"
#include "Quillory/Shared/Model/QLYIssue.h"
#include "Quillory/Shared/Model/QLYLogObject.h"
#include "Quillory/Shared/Model/Session/QLYCurrentSession.h"
#include "Quillory/Shared/Services/QLYFileManagerService.h"
#include "Quillory/Shared/Services/QLYNotifications.h"
#include "Quillory/Shared/Utility/QLYProxy.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"
#include "Quillory/Wiring/QLYLogger.h"
#include "Quillory/Wiring/QLYModeManager.h"
#include "tests/Quillory/PreProduction/QAMode/QLYQAModeTestSupport.h"
#include "tests/Quillory/Shared/Utility/QLYDebugLogCapture.h"

#include <algorithm>

namespace {

using namespace qly;
using namespace qlyqamodetest;

// Matches anywhere inside a line, so prefixes and other text around the wanted words do not
// matter.
bool containsLine(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Gives the empty string when the call returns normally. Exceptions of other types are not caught
// here and fail the running test.
std::string exceptionNameOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const base::Exception& e) {
        return e.name();
    }
    return "";
}

class QLYLoggerTest : public QAModeTest {
protected:
    // The default settings are one object shared by all cases in the process, so the values a case
    // may have changed are put back before each one. The two report switches are not among them; a
    // case that changes those restores them itself.
    QLYLoggerTest() {
        auto settings = QLYLogger::defaultSettings();
        settings->setApplicationId(std::nullopt);
        settings->setApplicationVersionName(std::string("2.1"));
        settings->setApplicationVersionCode(std::string("210"));
        settings->setDefaultUser(std::nullopt);
        settings->setQuilloryMode(0);
        settings->setWithRovik(false);
    }
    // The handler of a start holds this case's session: it goes with the case.
    ~QLYLoggerTest() override {
        // The manager is null until the first start and outlives the case after that, so its
        // handler is dropped here, not the manager.
        if (auto manager = QLYLogger::modeManager()) manager->setModeHandler(nullptr);
    }

    // Logs with a fixed tag, line, file and method, which the cases compare later. The text goes
    // in as an argument to "%@", so a percent sign in it is not read as a format.
    void logAt(int level, const std::string& text) {
        QLYLogger::logWithLevel(level, std::string("tag"), 12, std::string("File.cpp"), std::string("method"),
                                base::captureCallStack(), "%@", text);
    }
    // Null when no start has happened, when the handler was dropped, or when it is of another
    // type.
    std::shared_ptr<QLYQAModeHandler> runningHandler() const {
        auto manager = QLYLogger::modeManager();
        return manager ? std::dynamic_pointer_cast<QLYQAModeHandler>(manager->modeHandler()) : nullptr;
    }

    // Belongs to the fixture, so each case begins with an empty record. Cases that start a session
    // clear it afterwards if they count exact numbers.
    NotificationRecorder posted{{QLYLogDataObjectNotification, QLYFeedbackNotification, QLYLogFlushNotification,
                                 QLYShowQuilloryReportProblemScreenNotification, QLYExceptionLogNotification,
                                 QLYApplicationExceptionOccuredNotification}};
};

// Declared first: it needs a process in which no start has happened yet.
TEST_F(QLYLoggerTest, BeforeAnyStartLogsArePrintedOnlyAndFeedbackRaises) {
    // The fixture drops handlers but keeps the manager, so a non-null manager shows that an
    // earlier case has started a session and that the checks below would not hold.
    ASSERT_FALSE(QLYLogger::modeManager()) << "a start ran earlier in this process";
    qlytest::LogLines console;
    logAt(QLYLogLevelError, "printed only");
    EXPECT_TRUE(containsLine(console.lines(), "printed only"));
    EXPECT_TRUE(posted.named(QLYLogDataObjectNotification).empty());

    auto object = std::make_shared<base::Object>();
    // Before a start the object itself comes back, unwrapped; after one the same call returns a
    // logging proxy.
    EXPECT_EQ(QLYLogger::registerObjectForLogging(object), object);

    try {
        QLYLogger::feedback();
        ADD_FAILURE() << "no exception";
    } catch (const base::Exception& e) {
        EXPECT_EQ(e.name(), "Quillory: session not started");
        EXPECT_EQ(e.reason(),
                  "You tried to use [QLYLogger feedback] before [QLYLogger startNewSessionWithApplicationKey]");
    }
    // The exception has to come before the post, so that nothing is left behind for an observer.
    EXPECT_TRUE(posted.named(QLYFeedbackNotification).empty());

    // Off, an exception reaches neither the session nor the QA mode.
    QLYLogger::logApplicationException(base::Exception("Off", "not recorded"));
    // Called directly, because the handler is installed by a start and none has happened. It must
    // check the switch itself and stay silent.
    QLYUncaughtExceptionHandler(base::Exception("Off", "not recorded"));
    EXPECT_TRUE(posted.named(QLYExceptionLogNotification).empty());
    EXPECT_TRUE(posted.named(QLYApplicationExceptionOccuredNotification).empty());
}

TEST_F(QLYLoggerTest, SetUpErrorsRaiseAndLeaveTheSDKOff) {
    // Each row breaks one thing and names the exception expected for it. The rows run in order in
    // one process, so an earlier failure must not leave anything switched on for the next.
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* name;
    } cases[] = {
        {"no version name",
         [] {
             auto settings = qaSettings();
             settings->setApplicationVersionName(std::nullopt);
             QLYLogger::startNewSessionWithSettings(settings);
         },
         "Quillory: Insufficient data available."},
        {"no version code",
         [] {
             auto settings = qaSettings();
             settings->setApplicationVersionCode(std::nullopt);
             QLYLogger::startNewSessionWithSettings(settings);
         },
         "Quillory: Insufficient data available."},
        {"no application key", [] { QLYLogger::startNewSessionWithApplicationKey(std::nullopt); },
         "Quillory: Insufficient data available."},
        {"a mode string outside the table",
         [] { QLYLogger::startNewSessionWithApplicationKey(std::string("key"), std::string("QLYQuilloryModeBeta")); },
         "Quillory: wrong start mode"},
        {"an empty server address",
         [] {
             // The host address is static state that this row does not restore, so the row stands
             // last, after those that go through a start.
             QLYHost::setHostUrl("");
             QLYLogger::checkHostUrlConfigured();
         },
         "Quillory: Setup incomplete"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(exceptionNameOf(c.call), c.name) << c.what;
        // The checks on the settings must come before the start turns anything on: after a failure
        // the enable switch is still off and no uncaught-exception handler is installed.
        EXPECT_FALSE(QLYUtilities::isQlyEnabled()) << c.what;
        EXPECT_FALSE(base::uncaughtExceptionHandler()) << c.what;
    }
    // No failed start may have got as far as identifying itself to the server.
    EXPECT_EQ(requestsTo(Endpoint::Identify), 0u);
}

TEST_F(QLYLoggerTest, AStartSwitchesTheSDKOnAndRecordsWhatIsLoggedAfterIt) {
    qlytest::LogLines console;
    QLYLogger::setDebugModeEnabled(false);
    // Switching debug off writes "NO" instead of unsetting the variable.
    EXPECT_EQ(base::environmentVariable("QLY_DEBUG"), "NO");
    QLYLogger::startNewSessionWithApplicationKey(std::string("app-key-5678"));

    EXPECT_EQ(base::environmentVariable("QLY_ENABLED"), "YES");
    EXPECT_TRUE(base::uncaughtExceptionHandler());
    // The key given to the start ends up in the shared default settings, which the fixture had
    // cleared.
    EXPECT_EQ(QLYLogger::defaultSettings()->applicationId(), "app-key-5678");
    // The start message goes out whatever the debug switch says; the debug lines do not.
    EXPECT_TRUE(containsLine(console.lines(), "Quillory started with settings: "));
    EXPECT_FALSE(containsLine(console.lines(), "[QLY]"));
    auto handler = runningHandler();
    ASSERT_TRUE(handler);
    ASSERT_TRUE(handler->currentSessionHandle());
    // The identify request is sent asynchronously, so the test waits for it instead of checking
    // once.
    EXPECT_TRUE(waitFor([&] { return requestsTo(Endpoint::Identify) == 1; }));

    // INFO carries no debug info, WARNING does.
    posted.clear();
    logAt(QLYLogLevelInfo, "info line");
    logAt(QLYLogLevelWarning, "warning line");
    auto lines = posted.named(QLYLogDataObjectNotification);
    // Exactly two, because everything posted during the start was cleared above.
    ASSERT_EQ(lines.size(), 2u);
    auto info = std::dynamic_pointer_cast<QLYLogObject>(lines[0]->object());
    auto warning = std::dynamic_pointer_cast<QLYLogObject>(lines[1]->object());
    ASSERT_TRUE(info && warning);
    EXPECT_EQ(info->message(), "info line");
    EXPECT_EQ(info->tag(), "tag");
    EXPECT_EQ(info->logType(), QLYLogTypeDebug);
    EXPECT_FALSE(info->debugInfo());
    ASSERT_TRUE(warning->debugInfo());
    EXPECT_EQ(warning->debugInfo()->method(), "method");
    // The line number goes in as the int 12 and is kept as text.
    EXPECT_EQ(warning->debugInfo()->line(), "12");
    EXPECT_EQ(warning->debugInfo()->fileName(), "File.cpp");
    // No format: a line without a message.
    QLYLogger::logWithLevel(QLYLogLevelInfo, std::nullopt, 0, std::nullopt, std::nullopt, {}, std::nullopt);
    auto bare = posted.lastObject<QLYLogObject>(QLYLogDataObjectNotification);
    ASSERT_TRUE(bare);
    // The message is optional: without a format it is absent, not an empty string.
    EXPECT_FALSE(bare->message());
}

TEST_F(QLYLoggerTest, FeedbackFlushReportScreenAndProxyPostTheirNotifications) {
    QLYLogger::startNewSessionWithApplicationKey(std::string("app-key-5678"));
    posted.clear();

    QLYLogger::feedback();
    // Explicitly absent texts must give the same defaults as the call without arguments, so the
    // loop below checks the first two composers alike; the third carries its own title.
    QLYLogger::feedback(std::nullopt, std::nullopt);
    QLYLogger::feedback(std::string("Ideas"), std::string("Tell us"));
    auto composers = posted.named(QLYFeedbackNotification);
    ASSERT_EQ(composers.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        auto composer = std::dynamic_pointer_cast<QLYFeedbackComposer>(composers[i]->object());
        ASSERT_TRUE(composer);
        EXPECT_EQ(composer->title(), "Feedback");
        EXPECT_EQ(composer->feedbackPlaceholder(), "Write your feedback here");
    }
    EXPECT_EQ(std::dynamic_pointer_cast<QLYFeedbackComposer>(composers[2]->object())->title(), "Ideas");

    QLYLogger::sendFeedback(std::string("Nice app"));
    // Sending feedback directly skips the composer and posts a finished issue under the same
    // notification name that log lines use.
    auto issue = posted.lastObject<QLYIssue>(QLYLogDataObjectNotification);
    ASSERT_TRUE(issue);
    EXPECT_EQ(issue->issueType(), QLYIssueTypeProblem);
    EXPECT_EQ(issue->issueMessage(), "Nice app");
    EXPECT_TRUE(issue->attachments().empty());
    EXPECT_FALSE(issue->assertData());

    QLYLogger::flush();
    EXPECT_EQ(posted.named(QLYLogFlushNotification).size(), 1u);
    QLYLogger::showReportScreen();
    EXPECT_EQ(posted.named(QLYShowQuilloryReportProblemScreenNotification).size(), 1u);

    auto object = std::make_shared<QLYSettings>();
    // With the SDK on, registration wraps the object. Any base object will do; settings are simply
    // at hand.
    auto proxy = std::dynamic_pointer_cast<QLYProxy>(QLYLogger::registerObjectForLogging(object));
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->object(), object);
    // Asking for the forwarding target does two things: it returns the wrapped object, so the call
    // can reach it, and it posts a log line naming the selector, tagged with the object's class.
    EXPECT_EQ(proxy->forwardingTargetForSelector("description"), object);
    auto call = posted.lastObject<QLYLogObject>(QLYLogDataObjectNotification);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->message(), "called description");
    EXPECT_EQ(call->tag(), object->className());
    EXPECT_EQ(call->logType(), QLYLogTypeMethod);
    EXPECT_EQ(call->logLevel(), QLYLogLevelInfo);
}

// A host's analytics class of the name the facade looks up.
class QLYTestAnalytics : public base::Object, public QLYAnalyticsErrorLogging {
public:
    // Static because the instance is made by the registered factory and the test never holds it.
    // Cleared by the case before use.
    static inline std::vector<std::string> logged;
    void logError(const std::optional<std::string>& errorId, const std::optional<std::string>& message,
                  const base::Exception& exception) override {
        // Records the exception only if id and message are both absent, so a call that passes
        // either one leaves the list empty and fails the comparison.
        if (!errorId && !message) logged.push_back(exception.name());
    }
};

TEST_F(QLYLoggerTest, ReportedAndUncaughtExceptionsReachTheirNotificationsWhileOn) {
    QLYLogger::startNewSessionWithApplicationKey(std::string("app-key-5678"));
    // Registered after the start, so the facade has to look the class up when an exception is
    // reported, not when the session begins.
    base::ClassRegistry::shared().registerClass(QLYAnalyticsClassName,
                                                [] { return std::make_shared<QLYTestAnalytics>(); });
    QLYTestAnalytics::logged.clear();
    posted.clear();

    QLYLogger::logApplicationException(base::Exception("Reported", "by the host"));
    // The registry is shared by the process, so the entry is undone before any assertion can end
    // the case early.
    base::ClassRegistry::shared().registerClass(QLYAnalyticsClassName, nullptr);
    // One entry exactly: the analytics class is told once for each reported exception.
    EXPECT_EQ(QLYTestAnalytics::logged, std::vector<std::string>{"Reported"});
    auto holder = posted.lastObject<QLYExceptionHolder>(QLYExceptionLogNotification);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->exception().name(), "Reported");

    // Calls the handler the start installed, as for an exception nobody caught, without ending the
    // process. This path posts a different notification and carries the exception as fields in the
    // user info, not as a holder object.
    base::uncaughtExceptionHandler()(base::Exception("Uncaught", "escaped"));
    auto crashes = posted.named(QLYApplicationExceptionOccuredNotification);
    ASSERT_EQ(crashes.size(), 1u);
    EXPECT_EQ(crashes[0]->userInfo()["exception"]["name"], "Uncaught");
}

TEST_F(QLYLoggerTest, TheDeprecatedStartTakesTheModeStringAndStillRunsQAMode) {
    // The separate setters all write to the default settings. They run before the start, which
    // then adds the key, the mode and the last flag.
    QLYLogger::setDefaultUser(std::string("tester@example.com"));
    QLYLogger::setReportOnDoubleSlideEnabled(true);
    QLYLogger::setReportOnShakeEnabled(false);
    QLYLogger::setVersionName(std::string("3.0"));
    QLYLogger::setVersionNumber(std::string("300"));
    QLYLogger::startNewSessionWithApplicationKey(std::string("app-key-5678"), std::string(QLYQuilloryModeMarket), true);

    auto settings = QLYLogger::defaultSettings();
    // The market string became 1 through the mode table, yet the handler found below is still the
    // QA one: the mode number does not choose another handler here.
    EXPECT_EQ(settings->quilloryMode(), 1);
    EXPECT_TRUE(settings->withRovik());
    EXPECT_EQ(settings->defaultUser(), "tester@example.com");
    EXPECT_TRUE(settings->isReportOnDoubleSlideEnabled());
    EXPECT_FALSE(settings->isReportOnShakeEnabled());
    EXPECT_EQ(settings->fullApplicationVersion(), "3.0 (300)");
    auto handler = runningHandler();
    ASSERT_TRUE(handler);
    // The same object and not a copy, so later changes to the default settings are seen by the
    // running handler too.
    EXPECT_EQ(handler->settings(), settings);

    // A second start reuses the manager and replaces the handler.
    auto manager = QLYLogger::modeManager();
    std::weak_ptr<QLYQAModeHandler> former = handler;
    // The test's own strong reference has to go first, or the weak pointer could never expire.
    handler.reset();
    QLYLogger::startNewSessionWithApplicationKey(std::string("app-key-5678"), std::string(QLYQuilloryModeQA));
    EXPECT_EQ(QLYLogger::modeManager(), manager);
    EXPECT_EQ(settings->quilloryMode(), 0);
    // The second start leaves out the last argument and its default turns the flag off, so nothing
    // carries over from the first start.
    EXPECT_FALSE(settings->withRovik());
    // Expiry shows that the manager held the last reference, with no cycle keeping the old handler
    // and its session alive.
    EXPECT_TRUE(former.expired());
    // The fixture's constructor does not reset these two switches, so they are put back by hand
    // for the cases that follow.
    settings->setReportOnShakeEnabled(true);
    settings->setReportOnDoubleSlideEnabled(false);
}

TEST_F(QLYLoggerTest, TheModeManagerClearsTheTemporaryFolderBeforeMakingTheHandler) {
    auto files = base::FileManager::defaultManager();
    const std::string leftover = QLYFileManagerService::quilloryTemp() + "/left.png";
    // Made by hand, as no session has run in this case that would have created the folder.
    ASSERT_TRUE(files->createDirectoryAtPath(QLYFileManagerService::quilloryTemp(), true));
    ASSERT_TRUE(files->createFileAtPath(leftover, "old run"));

    // A manager of the test's own, apart from the facade's; it goes with the case, so the
    // fixture's destructor need not know of it.
    auto manager = std::make_shared<QLYModeManager>();
    manager->startSessionWithSettings(qaSettings());
    // Holds right after the start returns, with no waiting, so the clearing is part of the call
    // itself.
    EXPECT_FALSE(files->fileExistsAtPath(leftover));
    auto handler = std::dynamic_pointer_cast<QLYQAModeHandler>(manager->modeHandler());
    ASSERT_TRUE(handler);
    ASSERT_TRUE(handler->currentSessionHandle());
    // The identify request carries the settings handed over.
    ASSERT_TRUE(waitFor([&] { return requestsTo(Endpoint::Identify) == 1; }));
    // This key comes from `qaSettings()` and differs from the "app-key-5678" of the other cases,
    // so the request cannot have been filled from the default settings.
    EXPECT_EQ((*qa.requests(Endpoint::Identify)[0].json())["application_key"], "app-key-1234");
}

}  // namespace
