// Market mode's session handler: the silent anonymous login and the resumption of earlier runs in
// one call, the server's answer applied after the waiting screen hears of it, a failure as one
// system-log line, a refused session key answered by a new login, and the folder dropped on the
// descriptor handler's request.

#include "Norvella/Services/Conditions/QRNConditionHandler.h"
#include "Norvella/Services/Session/QRNOldSessionsHandler.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Session/QRNBaseSessionHandler.h"
#include "Norvella/Utility/Categories/NSError+QRNAdditions.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Format.h"
#include "tests/Norvella/LogRoadTestSupport.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qrn;
using namespace logroadtest;

// Replaces the real handler so that a test can count the resumptions and look at other state at
// the moment of one. onResume runs inside the call, after the count has gone up.
class RecordingOldSessions : public QRNOldSessionsHandler {
public:
    void resumeOldSessions() override {
        ++resumed;
        if (onResume) onResume();
    }
    int resumed = 0;
    std::function<void()> onResume;
};

class HandlerModule : public LogRoadModule {
public:
    using LogRoadModule::LogRoadModule;
    void configure() override {
        LogRoadModule::configure();
        bindClassToClass<RecordingOldSessions, QRNOldSessionsHandler>();
    }
};

// Plays the waiting screen and notes what was true at the moment it was told, which the tests
// cannot find out afterwards.
class RecordingLoginScreen : public base::Object, public QRNLoginDelegate {
public:
    void sessionHandlerDidLoginSuccessfully(QRNSessionHandling& handler) override {
        // The descriptor is read during the call, because the handler applies it right after and
        // the difference would be gone. The reference cast throws std::bad_cast for a handler of
        // another kind.
        auto& base = dynamic_cast<QRNBaseSessionHandler&>(handler);
        descriptorAppliedWhenTold = base.sessionDescriptor != nullptr;
        ++successes;
    }
    void didFailToLoginWithError(QRNSessionHandling&, const base::ErrorPtr& error) override {
        if (onFailure) onFailure();
        failures.push_back(error);
    }
    int successes = 0;
    // Starts as true, so the test's EXPECT_FALSE passes only if the callback ran and found no
    // descriptor.
    bool descriptorAppliedWhenTold = true;
    std::vector<base::ErrorPtr> failures;
    std::function<void()> onFailure;
};

class QRNSilentSessionHandlerTest : public testsupport::TempHomeTest {
protected:
    // The settings are filled in before the module takes them and the injector builds the handler.
    // The two casts fetch the recording objects that the injector placed, and a null one ends the
    // set-up with a failure, so that the test body does not run on it.
    void SetUp() override {
        base::setEnvironmentVariable("QRN_DEBUG", "NO");
        settings->setPushLogOnlyOnIssueOrCrash(true);
        settings->setServerURL("https://qa.test.example");
        module = std::make_shared<HandlerModule>(settings);
        injector = di::createInjector(module);
        handler = injector->getObject<QRNSilentSessionHandler>();
        ASSERT_TRUE(handler);
        session = handler->currentSessionHandle();
        ASSERT_TRUE(session);
        oldSessions = std::dynamic_pointer_cast<RecordingOldSessions>(handler->oldSessionsHandler());
        ASSERT_TRUE(oldSessions);
        auth = std::dynamic_pointer_cast<RecordingAuthenticationService>(session->authenticationService);
        ASSERT_TRUE(auth);
        handler->setLoginDelegate(screen);
    }
    void TearDown() override { settle(clock, *session->logFilesUploader->uploaderOperationQueue); }

    static std::shared_ptr<QRNSessionDescriptor> descriptor(const std::string& key) {
        auto d = std::make_shared<QRNSessionDescriptor>();
        d->sessionKey = key;
        d->minimalLogLevel = QRNInternalLogLevelError;
        return d;
    }
    // What the server's refusal of a packet's key does: the uploader tells the session.
    void refuseSessionKey() {
        session->logFilesUploaderFinishedWithBadSessionError(*session->logFilesUploader);
        // Moves no time and so shows only what happens at once; a login that has to wait stays out
        // until a test advances the clock further.
        clock.advance(0);
    }

    base::VirtualClock clock{1700000000.0};
    qrntest::EditionStrings strings;
    std::shared_ptr<QRNInternalSettings> settings = std::make_shared<QRNInternalSettings>();
    std::shared_ptr<HandlerModule> module;
    std::shared_ptr<di::Injector> injector;
    std::shared_ptr<QRNSilentSessionHandler> handler;
    std::shared_ptr<QRNCurrentSession> session;
    std::shared_ptr<RecordingOldSessions> oldSessions;
    std::shared_ptr<RecordingAuthenticationService> auth;
    std::shared_ptr<RecordingLoginScreen> screen = std::make_shared<RecordingLoginScreen>();
};

TEST_F(QRNSilentSessionHandlerTest, LogsInAsTheAnonymousUserAndResumesEarlierRunsInOneCall) {
    size_t loginsWhenResumed = 0;
    // Notes how many logins had been sent when the resumption ran: 1 shows that the login was
    // asked for first, 0 would mean the opposite order.
    oldSessions->onResume = [&] { loginsWhenResumed = auth->logins.size(); };
    handler->attemptToLogin();

    EXPECT_EQ(session->delegate(), std::dynamic_pointer_cast<QRNCurrentSessionDelegate>(handler));
    EXPECT_TRUE(fileExists(session->basePath() + "/QRNApplicationInfoFileName.txt"));
    EXPECT_TRUE(fileExists(session->basePath() + "/QRNApplicationInitialConditionsFileName.txt"));
    EXPECT_EQ(std::dynamic_pointer_cast<RecordingCrashController>(session->crashController)->reportingTurnedOn, 1);
    ASSERT_EQ(auth->logins.size(), 1u);
    EXPECT_EQ(auth->logins[0].email, QRNAnonymousUserEmail);
    EXPECT_EQ(auth->logins[0].password, "");
    EXPECT_EQ(auth->logins[0].timestamp, session->timestampId());
    EXPECT_TRUE(auth->logins[0].conditions && auth->logins[0].conditions->is_object());
    EXPECT_EQ(oldSessions->resumed, 1);
    EXPECT_EQ(loginsWhenResumed, 1u) << "the earlier runs resume while the login is still under way";
    // No answer has come yet, so the address is set by the attempt itself; a failed login takes it
    // away again.
    EXPECT_EQ(session->loggedInUserEmail(), QRNAnonymousUserEmail);
}

TEST_F(QRNSilentSessionHandlerTest, TheAnswerReachesTheWaitingScreenBeforeItIsApplied) {
    handler->attemptToLogin();
    auto answer = descriptor("key-1");
    session->sessionDescriptorAvailable(answer);

    EXPECT_EQ(screen->successes, 1);
    EXPECT_FALSE(screen->descriptorAppliedWhenTold);
    // Shared pointers compare by address, so the handler must hold this very object.
    EXPECT_EQ(handler->sessionDescriptor, answer);
    EXPECT_EQ(session->minimalLogLevel(), QRNInternalLogLevelError);
    EXPECT_EQ(session->logsWeightTreshold(), QRNCurrentSession::WeightThreshold) << "the session handle started";
    EXPECT_EQ(session->fileManagerService->restoredSessionKey(), "key-1");
    EXPECT_FALSE(handler->conditionHandler()->currentConditionFilters()) << "no filters in the answer: none";

    // A second answer in the same run is applied like the first, and its filters reach the
    // condition handler unchanged.
    auto filtered = descriptor("key-2");
    filtered->conditionFilters = base::Value{{"battery", false}};
    session->sessionDescriptorAvailable(filtered);
    EXPECT_EQ(handler->conditionHandler()->currentConditionFilters(), filtered->conditionFilters);
}

TEST_F(QRNSilentSessionHandlerTest, AFailedLoginIsOneSystemLogLineAfterTheScreenHeardOfIt) {
    qrntest::LogCapture log;
    handler->attemptToLogin();
    const std::string line =
        base::format(QRNLocalizedString("Norvella received login error: %@"), std::string("BAD_APPLICATION"));
    // Starts as true, so a hook that never ran would fail the test below.
    bool loggedBeforeScreen = true;
    screen->onFailure = [&] { loggedBeforeScreen = log.contains(line); };

    session->loginFailedWithError(norvellaErrorWithMessage("BAD_APPLICATION"));
    EXPECT_EQ(screen->failures.size(), 1u);
    EXPECT_FALSE(loggedBeforeScreen);
    EXPECT_EQ(log.count(line), 1u);
    EXPECT_FALSE(session->loggedInUserEmail());

    log.clear();
    // An error made this way carries no name from the server. The log was cleared before it, so
    // the earlier line cannot count here, while the login count covers both failures.
    session->loginFailedWithError(std::make_shared<base::Error>("NSURLErrorDomain", -1009));
    EXPECT_TRUE(log.lines().empty()) << "an error without a server name is ignored";
    EXPECT_EQ(auth->logins.size(), 1u) << "no retry during the run";
}

TEST_F(QRNSilentSessionHandlerTest, WithoutAQAServiceTheFailedLoginSaysNothingMore) {
    qrntest::LogCapture log;
    // The settings object is shared with the module, so the change takes effect although the
    // handler is already built. The screen still hears of the failure; only the log line falls
    // away.
    settings->setServerURL(std::nullopt);
    handler->attemptToLogin();
    session->loginFailedWithError(norvellaErrorWithMessage("BAD_ADDRESS"));
    EXPECT_EQ(screen->failures.size(), 1u);
    EXPECT_TRUE(log.lines().empty()) << "the start has said once that nothing is sent";
}

// Time is counted from the new login at 0 seconds. The refusal at 10 comes too soon and is
// remembered: at 10 + 49 = 59 there are still two logins, and at 60 the third goes out without
// another refusal.
TEST_F(QRNSilentSessionHandlerTest, ARefusedSessionKeyBringsANewLoginAtMostOnceAMinute) {
    handler->attemptToLogin();
    session->sessionDescriptorAvailable(descriptor("key-1"));

    refuseSessionKey();
    ASSERT_EQ(auth->logins.size(), 2u);
    EXPECT_EQ(auth->logins[1].email, QRNAnonymousUserEmail);
    refuseSessionKey();
    EXPECT_EQ(auth->logins.size(), 2u) << "one new login at a time";

    // The answer ends the second login. From here it is the minute and no longer the login under
    // way that holds the next one back.
    session->sessionDescriptorAvailable(descriptor("key-2"));
    EXPECT_EQ(session->fileManagerService->restoredSessionKey(), "key-2") << "the next push uses the new key";
    clock.advance(10);
    refuseSessionKey();
    EXPECT_EQ(auth->logins.size(), 2u);
    clock.advance(49);
    EXPECT_EQ(auth->logins.size(), 2u);
    clock.advance(1);
    EXPECT_EQ(auth->logins.size(), 3u) << "a minute after the last new login";
}

TEST_F(QRNSilentSessionHandlerTest, TheDescriptorHandlerCanDropTheLiveSessionAndItsFolder) {
    handler->attemptToLogin();
    const std::string folder = session->basePath();
    ASSERT_TRUE(fileExists(folder));
    auto descriptorHandler = std::dynamic_pointer_cast<QRNSessionDescriptorHandler>(handler->sessionDescriptorHandler);
    ASSERT_TRUE(descriptorHandler);
    descriptorHandler->invalidateCurrentSessionHandle();
    EXPECT_FALSE(fileExists(folder));
    // The fixture still holds the session, so a null here means that the handler itself gave it
    // up.
    EXPECT_FALSE(handler->currentSessionHandle());
}

TEST(QRNSessionDescriptorHandler, TestCyclesToPresentAreNoneForAnEmptyList) {
    QRNSessionDescriptorHandler handler;
    auto descriptor = std::make_shared<QRNSessionDescriptor>();
    // A new descriptor has no cycles, and the answer is none and not an empty list, so a caller
    // can test the result alone.
    EXPECT_FALSE(handler.testCyclesToPresent(descriptor));
    descriptor->testCycles = {QRNTestCycle::testCycleWithName("one", base::Value(1)),
                              QRNTestCycle::testCycleWithName("two", base::Value(2))};
    auto cycles = handler.testCyclesToPresent(descriptor);
    ASSERT_TRUE(cycles);
    ASSERT_EQ(cycles->size(), 2u);
    EXPECT_EQ((*cycles)[1]->name, "two");
}

TEST(QRNBaseSessionHandler, AModeWithoutItsOwnFailureHandlingRaises) {
    // A bare base handler acts as a mode that does not override the failure method. It must raise
    // and not return in silence; ADD_FAILURE is reached only if it returns.
    QRNBaseSessionHandler handler;
    try {
        handler.currentSessionHandleFailedToLogin(norvellaErrorWithMessage("BAD_CREDENTIALS"));
        ADD_FAILURE() << "no exception";
    } catch (const base::Exception& exception) {
        EXPECT_EQ(exception.name(), "QRNNotOverridenException");
    }
}

}  // namespace
