/*
 * Drives the QA login flow from the first identify request to a login, a toast or a screen, and
 * checks what the tester would see. Screens, reachability and sent logins are recorded by fakes,
 * while the toasts come from a real controller that runs on a virtual clock. A test sets its
 * settings and stored login first, calls build() to wire handler, UI and connection through the
 * injector, then starts with attemptToLogin() and feeds in the server's answers by hand. Screen
 * names land in one process-wide list, which SetUp() empties. Table tests run SetUp() and
 * TearDown() themselves for each row, inside a new temporary home.
 */
#include "Norvella/Model/QRNLoginDescriptor.h"
#include "Norvella/Model/Session/QRNUserDataModel.h"
#include "Norvella/Services/Network/QRNUsersIdentifyService.h"
#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Norvella/Services/Network/QRNErrorNames.h"
#include "Norvella/Services/Network/QRNLoginRequest.h"
#include "Norvella/Services/Session/QRNOldSession.h"
#include "Norvella/Services/Session/QRNOldSessionsHandler.h"
#include "Norvella/Services/Session/QRNQALoginHandler.h"
#include "Norvella/Services/Session/QRNQASessionUIConnection.h"
#include "Norvella/Services/Storage/QRNFileManagerService+QRNFileManagerServiceLoginSavingExtension.h"
#include "Norvella/UI/Presentation/QRNToastController.h"
#include "Norvella/Utility/Categories/NSError+QRNAdditions.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Services/Reachability.h"
#include "tests/Norvella/LogRoadTestSupport.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/support/TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace qrn;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The list outlives the fixture, so names from an earlier test or table row stay in it until
// SetUp() clears it. Being a function-local static, it can be reached both by the injector-made
// FakeUIHandler and by the test bodies.
std::vector<std::string>& screens() {
    static std::vector<std::string> shown;
    return shown;
}

// The screens the SDK core asks for, by name.
class FakeUIHandler : public base::Object, public QRNUIHandling {
public:
    void showReportProblemScreen() override { screens().push_back("report problem"); }
    void showReportFeedbackScreen() override { screens().push_back("report feedback"); }
    void showReportBugScreen() override { screens().push_back("report bug"); }
    void showLoginScreen() override { screens().push_back("credentials"); }
    void showLoginTableViewWithUsers(const std::vector<std::shared_ptr<QRNUserDataModel>>& users) override {
        // Only the number of users is recorded, so two testers give "users list of 2" whatever
        // their names are. The cast makes the argument match %ld.
        screens().push_back(base::format("users list of %ld", static_cast<long>(users.size())));
    }
    void showTestCyclesScreen(const std::vector<std::shared_ptr<QRNTestCycle>>& cycles) override {
        screens().push_back(base::format("test cycles of %ld", static_cast<long>(cycles.size())));
    }
    void showOfflineTestCycleScreen() override { screens().push_back("offline test cycles"); }
    void showTutorialIfNecessary() override { screens().push_back("tutorial"); }
    // This setter and the two below keep their value without adding to screens(), so exact
    // comparisons of the screen list are not disturbed by them.
    void setWelcomeMessage(std::shared_ptr<QRNWelcomeMessage> message) override { welcomeMessage = std::move(message); }
    void setEndpointProvider(std::shared_ptr<QRNEndpointProviding> provider) override {
        endpointProvider = std::move(provider);
    }
    void setDelegate(std::weak_ptr<QRNUIHandlingDelegate> delegate) override { this->delegate = std::move(delegate); }

    std::shared_ptr<QRNWelcomeMessage> welcomeMessage;
    std::shared_ptr<QRNEndpointProviding> endpointProvider;
    // Held weakly, so the fake does not keep the connection alive; the fixture's own connection
    // member does. Tests must lock() it before use.
    std::weak_ptr<QRNUIHandlingDelegate> delegate;
};

// A login screen waiting for its result.
class FakeLoginScreen : public base::Object, public QRNLoginDelegate {
public:
    void sessionHandlerDidLoginSuccessfully(QRNSessionHandling&) override { results.push_back("success"); }
    // The error is reduced to its message, so an offline attempt reads "failed: NO_CONNECTION"; an
    // error without a message would read "failed: (null)".
    void didFailToLoginWithError(QRNSessionHandling&, const base::ErrorPtr& error) override {
        results.push_back("failed: " + qrn_errorMessage(error).value_or("(null)"));
    }
    std::vector<std::string> results;
};

// Counts the calls and does not forward to the base class, so no earlier run is really resumed
// during a test.
class CountingOldSessionsHandler : public QRNOldSessionsHandler {
public:
    void resumeOldSessions() override { ++resumed; }
    int resumed = 0;
};

// Adds the QA bindings to the shared test module. Reachability, the toast controller and the
// old-sessions counter are bound as instances the module also exposes, so a test changes or reads
// the very objects the handler works with. FakeUIHandler is bound by class instead and is fetched
// from the injector in build().
class QAFlowModule : public logroadtest::LogRoadModule {
public:
    using LogRoadModule::LogRoadModule;
    void configure() override {
        LogRoadModule::configure();
        bindToClass<sys::Reachability>(reachability);
        bindClassToProtocol<QRNQASessionHandler, QRNSessionHandling>();
        bindClassToProtocol<QRNQASessionDescriptorHandler, QRNSessionDescriptorHandling>();
        bindClassToProtocol<FakeUIHandler, QRNUIHandling>();
        bindToProtocol<QRNToastPresenting>(toasts);
        bindToClass<QRNOldSessionsHandler>(oldSessions);
    }
    std::shared_ptr<sys::FakeReachability> reachability = std::make_shared<sys::FakeReachability>();
    std::shared_ptr<QRNToastController> toasts = std::make_shared<QRNToastController>();
    std::shared_ptr<CountingOldSessionsHandler> oldSessions = std::make_shared<CountingOldSessionsHandler>();
};

// A copy of what a toast shows, so expectations compare style and both texts at once. An absent
// text stays nullopt and is therefore different from an empty one.
struct ToastSeen {
    QRNToastStyle style;
    std::optional<std::string> prompt;
    std::optional<std::string> hint;
    bool operator==(const ToastSeen&) const = default;
};
// GoogleTest finds this by argument-dependent lookup and uses it in failure messages, where a
// missing text prints as "(none)".
void PrintTo(const ToastSeen& t, std::ostream* os) {
    *os << "{" << t.style << ", " << t.prompt.value_or("(none)") << ", " << t.hint.value_or("(none)") << "}";
}

class QRNQALoginFlowTest : public ::testing::Test {
protected:
    // Also called by hand at the start of a table row. The new module brings new toasts, a new
    // reachability fake and a resume counter at 0, but the settings object is kept, so a value set
    // by one row carries over to the next unless it is set again.
    void SetUp() override {
        base::setEnvironmentVariable("QRN_DEBUG", "NO");
        screens().clear();
        settings->setServerURL(std::string("https://127.0.0.1:9"));
        module = std::make_shared<QAFlowModule>(settings);
        module->reachability->setStatus(sys::ReachableViaWiFi);
    }
    void TearDown() override {
        // The queue is null when a test never built anything. In table tests this runs once per
        // row and once more after the body, when it meets the last row's queue again.
        if (queue) {
            EXPECT_TRUE(logroadtest::settle(clock, *queue));
        }
    }
    // Built after each test has set its settings and stored login.
    void build() {
        injector = di::createInjector(module);
        queue = injector->getObject<base::OperationQueue>();
        // Asked for by interface, so this goes through the module's binding; the cast gives null
        // if anything other than the QA handler was bound.
        handler = std::dynamic_pointer_cast<QRNQASessionHandler>(injector->getObject<QRNSessionHandling>());
        ASSERT_TRUE(handler);
        ui = std::dynamic_pointer_cast<FakeUIHandler>(injector->getObject<QRNUIHandling>());
        // The UI and handler are passed in explicitly, so the connection joins exactly the two
        // objects the fixture holds.
        connection = std::dynamic_pointer_cast<QRNQASessionHandlerUIConnection>(
            injector->getObject<QRNQASessionUIConnection>(ui, handler));
        ASSERT_TRUE(connection);
        // Tests use this handle to play the server's side of a login: they hand it a descriptor or
        // an error directly.
        session = handler->currentSessionHandle();
    }
    // One case of a table, in the fresh home the case made: set up afresh, with this default user and
    // with or without a stored login, then built.
    void startCase(const std::optional<std::string>& defaultUser, bool storedLogin) {
        SetUp();
        settings->setDefaultUser(defaultUser);
        if (storedLogin) storeLogin("kept@example.com", "kept-secret");
        build();
    }
    // Writes through a file manager of its own, so it works before build() and the handler finds
    // the login as if an earlier run had left it.
    void storeLogin(const std::string& email, const std::string& password) {
        QRNFileManagerService base;
        ASSERT_TRUE(archiveLoginDescriptor(base, std::make_shared<QRNLoginDescriptor>(email, password)));
    }
    // Asks a new file manager on each call, so the answer comes from storage and not from anything
    // the handler remembers.
    bool loginStored() const { return loginDescriptorAvailable(QRNFileManagerService()); }

    std::vector<std::shared_ptr<QRNIdentifyRequest>> identifies() const {
        return module->network->requestsOf<QRNIdentifyRequest>();
    }
    // Needs build() first, since it goes through the session. It returns the live list, so logins
    // add up within one build: a second login is found at index 1. The reference cast throws if
    // the service is not the recording one.
    std::vector<logroadtest::Login>& logins() {
        return dynamic_cast<logroadtest::RecordingAuthenticationService&>(*session->authenticationService).logins;
    }
    // The identify answer, through the network thread's hand-over.
    void answerIdentify(base::Value body) {
        ASSERT_FALSE(identifies().empty());
        body["status"] = "OK";
        body["session_key"] = "identify-key";
        logroadtest::answer(identifies().back(), logroadtest::jsonAnswer(body));
    }
    void answerIdentifyWithError(const std::string& name) {
        ASSERT_FALSE(identifies().empty());
        logroadtest::answer(identifies().back(), logroadtest::statusAnswer(name));
    }
    // Skips the network and gives the descriptor straight to the session, with "login-key" as the
    // key, which differs from the "identify-key" of the identify answer so a test can tell which
    // of the two the handler holds.
    void answerLogin(std::vector<std::shared_ptr<QRNTestCycle>> cycles = {}) {
        auto descriptor = std::make_shared<QRNSessionDescriptor>();
        descriptor->sessionKey = "login-key";
        descriptor->testCycles = std::move(cycles);
        session->sessionDescriptorAvailable(descriptor);
    }
    // Returns a copy, or nullopt when no toast is up, so the result stays valid after the toast
    // has gone.
    std::optional<ToastSeen> visibleToast() const {
        const auto& toast = module->toasts->visibleToast();
        if (!toast) return std::nullopt;
        return ToastSeen{toast->style(), toast->promptText(), toast->hintText()};
    }
    static base::Value tester(const std::string& name) {
        return {{"name", name}, {"email", name + "@example.com"}, {"avatar", "https://127.0.0.1:9/" + name}};
    }

    // Members are destroyed in reverse order, so the home declared here goes last, after the
    // handler, session and queue that may still use it.
    testsupport::TempHome home;
    qrntest::EditionStrings strings;
    base::VirtualClock clock{1700000000.0};
    std::shared_ptr<QRNInternalSettings> settings = std::make_shared<QRNInternalSettings>();
    std::shared_ptr<QAFlowModule> module;
    std::shared_ptr<di::Injector> injector;
    std::shared_ptr<base::OperationQueue> queue;
    std::shared_ptr<QRNQASessionHandler> handler;
    std::shared_ptr<FakeUIHandler> ui;
    std::shared_ptr<QRNQASessionHandlerUIConnection> connection;
    std::shared_ptr<QRNCurrentSession> session;
};

// Checks the wiring in three places: the connection listens to the handler and to the UI, and the
// handler listens to its connectivity manager.
TEST_F(QRNQALoginFlowTest, TheConnectionIsTheDelegateOfBothPartners) {
    build();
    EXPECT_EQ(handler->delegate(), std::dynamic_pointer_cast<QRNSessionHandlingDelegate>(connection));
    EXPECT_EQ(ui->delegate.lock(), std::dynamic_pointer_cast<QRNUIHandlingDelegate>(connection));
    EXPECT_EQ(handler->connectivity->delegate(), std::dynamic_pointer_cast<QRNConnectivityManagerDelegate>(handler));
}

TEST_F(QRNQALoginFlowTest, InMarketModeTheConnectionJoinsPartnersThatShowNothing) {
    // build() is not used because it insists on a QA handler. The queue is still stored in the
    // fixture so that TearDown() settles it.
    injector = di::createInjector(module);
    queue = injector->getObject<base::OperationQueue>();
    auto silent = injector->getObject<QRNSilentSessionHandler>();
    auto headless = std::make_shared<QRNHeadlessUIHandler>();
    auto market = injector->getObject<QRNQASessionUIConnection>(headless, silent);
    ASSERT_TRUE(market && silent);
    EXPECT_EQ(silent->delegate(), std::dynamic_pointer_cast<QRNSessionHandlingDelegate>(market));
    // The connection's callbacks are called by hand, for an identify request, a failed identify
    // and a finished login, so no request has to be answered.
    market->shouldLogInWithUsersService(*silent, injector->getObject<QRNUsersIdentifyService>());
    market->sessionHandlerUserIdentifyServiceDidFail(*silent);
    market->didLogInWithSessionDescriptor(*silent, std::make_shared<QRNSessionDescriptor>());
    EXPECT_THAT(screens(), IsEmpty());
}

// What follows the identify answer: the default user, the stored login, or a login screen.
TEST_F(QRNQALoginFlowTest, TheIdentifyAnswerLeadsToTheLoginOfTheFirstThatApplies) {
    struct Case {
        const char* label;
        std::optional<std::string> defaultUser;
        bool storedLogin;
        base::Value users;
        std::vector<std::string> screensShown;
        std::optional<std::string> loginAs;  // at once, without a toast
        bool changeUserToast;
    } cases[] = {
        {"default user, even with a stored login",
         std::string("lead@example.com"),
         true,
         base::Value::array(),
         {},
         std::string("lead@example.com"),
         false},
        {"stored login", std::nullopt, true, base::Value::array(), {}, std::nullopt, true},
        {"testers named: the quick-login list",
         std::nullopt,
         false,
         base::Value::array({tester("ann"), tester("bob")}),
         {"users list of 2"},
         std::nullopt,
         false},
        {"no testers: the credentials form",
         std::nullopt,
         false,
         base::Value::array(),
         {"credentials"},
         std::nullopt,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Must exist before startCase(), which may write the stored login. A home per row keeps
        // the login of one row from being found by the next.
        testsupport::TempHome fresh;
        ASSERT_NO_FATAL_FAILURE(startCase(c.defaultUser, c.storedLogin));
        // The choice between default user, stored login and screen is made after the identify
        // answer, so the row first checks that exactly one identify request went out.
        handler->attemptToLogin();
        ASSERT_EQ(identifies().size(), 1u);
        answerIdentify({{"users", c.users}});

        EXPECT_EQ(screens(), c.screensShown);
        if (c.loginAs) {
            ASSERT_EQ(logins().size(), 1u);
            EXPECT_EQ(logins()[0].email, *c.loginAs);
            EXPECT_EQ(logins()[0].password, "");
        } else if (!c.changeUserToast) {
            EXPECT_THAT(logins(), IsEmpty());
        }
        if (c.changeUserToast) {
            EXPECT_EQ(visibleToast(),
                      (ToastSeen{QRNToastStyleNormal, std::string("Logging in to W2R as kept@example.com."),
                                 std::string("Tap here to change user.")}));
            EXPECT_THAT(logins(), IsEmpty()) << "not before the toast hides";
            // The stored login is sent when the toast hides, which gives the tester its lifetime
            // to change user. Advancing the virtual clock by that lifetime ends the wait without
            // real delay.
            clock.advance(QRNToastController::ToastLifetime);
            ASSERT_EQ(logins().size(), 1u);
            EXPECT_EQ(logins()[0].email, "kept@example.com");
            EXPECT_EQ(logins()[0].password, "kept-secret");
        } else {
            EXPECT_EQ(visibleToast(), std::nullopt);
        }
        // A sent login must carry the session's own timestamp id. Rows without a login compare two
        // empty strings, so the line holds for them too.
        EXPECT_EQ(logins().empty() ? "" : logins()[0].timestamp, logins().empty() ? "" : session->timestampId());
        TearDown();
    }
}

TEST_F(QRNQALoginFlowTest, TappingTheChangeUserToastShowsTheLoginScreenInsteadOfTheStoredLogin) {
    // Changes the name in the toast from "W2R" to "BETA".
    settings->setBetaEnabled(true);
    storeLogin("kept@example.com", "kept-secret");
    build();
    handler->attemptToLogin();
    answerIdentify({{"users", base::Value::array()}});
    ASSERT_TRUE(visibleToast());
    EXPECT_EQ(visibleToast()->prompt, "Logging in to BETA as kept@example.com.");
    // Lets the toast's animation time pass before the tap, well short of the hiding that would
    // send the stored login.
    clock.advance(QRNToastController::ToastAnimationDuration);
    module->toasts->tapVisibleToast();
    EXPECT_THAT(screens(), ElementsAre("credentials"));
    // In the table above, this much time sets off the stored login. Finding no login after it
    // shows that the tap called it off, not that it was still pending.
    clock.advance(QRNToastController::ToastLifetime);
    EXPECT_THAT(logins(), IsEmpty()) << "the tester asked for another user";
}

TEST_F(QRNQALoginFlowTest, ALoginScreenLogsInWithANetworkAndFailsAtOnceWithout) {
    build();
    handler->attemptToLogin();
    answerIdentify({{"users", base::Value::array()}});
    auto screen = std::make_shared<FakeLoginScreen>();

    // Without a network the screen gets its failure during the call itself, and the typed
    // credentials are neither stored nor sent.
    module->reachability->setStatus(sys::NotReachable);
    connection->attemptToLoginWithEmail(screen, std::string("new@example.com"), std::string("pw"));
    EXPECT_THAT(screen->results, ElementsAre("failed: NO_CONNECTION"));
    EXPECT_FALSE(loginStored());
    EXPECT_THAT(logins(), IsEmpty());

    module->reachability->setStatus(sys::ReachableViaWiFi);
    // Drops the offline failure, so the screen starts the second attempt with an empty list.
    screen->results.clear();
    connection->attemptToLoginWithEmail(screen, std::string("new@example.com"), std::string("pw"));
    EXPECT_TRUE(loginStored()) << "stored before it is sent";
    ASSERT_EQ(logins().size(), 1u);
    EXPECT_EQ(logins()[0].email, "new@example.com");
    EXPECT_EQ(logins()[0].password, "pw");
    EXPECT_EQ(handler->loginDelegate(), screen);

    // The anonymous login uses a fixed email and an empty password. It is the second entry because
    // the earlier login is still in the list.
    connection->credentialsLoginViewControllerAttemptToLoginAsAnonymousUser(screen);
    ASSERT_EQ(logins().size(), 2u);
    EXPECT_EQ(logins()[1].email, QRNAnonymousUserEmail);
    EXPECT_EQ(logins()[1].password, "");
}

TEST_F(QRNQALoginFlowTest, TheLoginAnswerOffersTestCyclesAndTheTutorialAndResumesEarlierRuns) {
    struct Case {
        const char* label;
        std::vector<std::shared_ptr<QRNTestCycle>> cycles;
        std::vector<std::string> screensShown;
    } cases[] = {
        {"with test cycles",
         {QRNTestCycle::testCycleWithName(std::string("Sprint 4"), base::Value(4))},
         {"test cycles of 1", "tutorial"}},
        {"without", {}, {"tutorial"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::TempHome fresh;
        SetUp();
        build();
        handler->attemptToLogin();
        answerIdentify({{"users", base::Value::array({tester("ann")})}});
        // The identify answer named one tester and so already put "users list of 1" in the list;
        // clearing it leaves just what the login answer shows.
        screens().clear();
        auto screen = std::make_shared<FakeLoginScreen>();
        connection->attemptToLoginWithEmail(screen, std::string("ann@example.com"), std::string());
        EXPECT_EQ(module->oldSessions->resumed, 0) << "QA mode resumes earlier runs only after a login";
        answerLogin(c.cycles);
        EXPECT_THAT(screen->results, ElementsAre("success"));
        EXPECT_EQ(screens(), c.screensShown);
        EXPECT_EQ(module->oldSessions->resumed, 1);
        EXPECT_EQ(handler->sessionDescriptor->sessionKey, "login-key");
        auto kept = QRNFileManagerService().testCycles();
        // With cycles in the answer, something must have been stored. Without any, both no stored
        // list and an empty one are accepted, and the size check below covers the latter.
        ASSERT_TRUE(kept.has_value() || c.cycles.empty());
        if (kept) {
            EXPECT_EQ(kept->size(), c.cycles.size()) << "the login answer's cycles replace the stored ones";
        }
        TearDown();
    }
}

TEST_F(QRNQALoginFlowTest, AChosenTestCycleGoesToTheLiveSession) {
    build();
    // Goes in through the UI's delegate, as a real screen would, so the test covers the path from
    // the UI through the connection to the session.
    auto delegate = ui->delegate.lock();
    ASSERT_TRUE(delegate);
    delegate->testCycleSelected(QRNTestCycle::testCycleWithName(std::string("Sprint 4"), base::Value(4)));
    ASSERT_TRUE(session->testCycle());
    EXPECT_EQ(session->testCycle()->name, "Sprint 4");
}

// The toast a failed login or identify ends in, by the server's error name.
TEST_F(QRNQALoginFlowTest, FailuresEndAsErrorToasts) {
    struct Case {
        const char* label;
        base::ErrorPtr error;
        std::optional<std::string> prompt;
        std::optional<std::string> hint;
        // Only rejected credentials remove the stored login. The other errors say nothing against
        // the email and password, so those are kept for the next start.
        bool keepsStoredLogin;
    } cases[] = {
        {"bad credentials", norvellaErrorWithMessage(QRNErrorBadCredentials),
         std::string("W2R: Failed to login as kept@example.com."), std::string("Tap here to try again."), false},
        {"a known name", norvellaErrorWithMessage(QRNErrorTooManyDevices),
         std::string("W2R: Your account exceeded number of allowed devices. Please contact the application owner for "
                     "more information."),
         std::nullopt, true},
        {"a known name without a text", norvellaErrorWithMessage(QRNErrorBadSession), std::string("BAD_SESSION"),
         std::nullopt, true},
        {"another name", norvellaErrorWithMessage(QRNErrorNoConnection),
         std::string("Cannot connect to server 'https://127.0.0.1:9' please check connectivity."), std::nullopt, true},
        {"no name at all", std::make_shared<base::Error>("elsewhere", 7), std::nullopt, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::TempHome fresh;
        SetUp();
        storeLogin("kept@example.com", "kept-secret");
        build();
        handler->attemptToLogin();
        auto screen = std::make_shared<FakeLoginScreen>();
        // Set directly instead of through attemptToLoginWithEmail(), which would store credentials
        // of its own and disturb the check on the stored login.
        handler->setLoginDelegate(screen);
        session->loginFailedWithError(c.error);
        ASSERT_EQ(screen->results.size(), 1u) << "the waiting screen hears it first";
        // An error without a Norvella name still raises an error toast, but with neither prompt
        // nor hint.
        EXPECT_EQ(visibleToast(), (ToastSeen{QRNToastStyleError, c.prompt, c.hint}));
        EXPECT_EQ(loginStored(), c.keepsStoredLogin);
        clock.advance(QRNToastController::ToastAnimationDuration);
        module->toasts->tapVisibleToast();
        // A tap leads to the credentials form just when the toast carried the "try again" hint;
        // for the other errors it shows no screen.
        EXPECT_EQ(screens(), c.hint ? std::vector<std::string>{"credentials"} : std::vector<std::string>{});
        TearDown();
    }
}

TEST_F(QRNQALoginFlowTest, AFailedIdentifyShowsTheOfflineTestCycleScreen) {
    build();
    handler->attemptToLogin();
    // The error name is turned into a toast text, as for a failed login, but here the offline test
    // cycle screen opens as well and no login is tried.
    answerIdentifyWithError(QRNErrorApplicationInactive);
    EXPECT_EQ(visibleToast(),
              (ToastSeen{QRNToastStyleError,
                         std::string("W2R: Your account is inactive. Please contact the application owner for more "
                                     "information."),
                         std::nullopt}));
    EXPECT_THAT(screens(), ElementsAre("offline test cycles"));
    EXPECT_THAT(logins(), IsEmpty());
}

TEST_F(QRNQALoginFlowTest, OfflineStartIdentifiesWhenTheNetworkReturns) {
    // Set before build(), so the handler starts without a network.
    module->reachability->setStatus(sys::NotReachable);
    build();
    handler->attemptToLogin();
    EXPECT_THAT(identifies(), IsEmpty());
    EXPECT_EQ(visibleToast(),
              (ToastSeen{QRNToastStyleError, std::string("Cannot log in to TQD. Please check your connectivity."),
                         std::nullopt}));
    // No second attemptToLogin() is needed: the change of reachability alone sends the postponed
    // identify request.
    module->reachability->setStatus(sys::ReachableViaWiFi);
    EXPECT_EQ(identifies().size(), 1u);
    // The error toast is still up when the network returns, so the reconnect message is looked for
    // after that toast's lifetime has passed.
    clock.advance(QRNToastController::ToastLifetime);
    EXPECT_EQ(visibleToast(),
              (ToastSeen{QRNToastStyleNormal, std::string("Reconnected to the network."), std::nullopt}));
}

TEST_F(QRNQALoginFlowTest, TheIdentifyAnswerCarriesTheWelcomeMessageEndpointsAndUpdateOffer) {
    build();
    auto descriptorHandler =
        std::dynamic_pointer_cast<QRNQASessionDescriptorHandler>(handler->sessionDescriptorHandler);
    ASSERT_TRUE(descriptorHandler);
    std::vector<std::string> opened;
    bool openable = false;
    // Both callbacks capture locals by reference, so they are valid only until the test body ends.
    // Changing openable later changes the answer without setting the callback again.
    descriptorHandler->canOpenURL = [&](const std::string&) { return openable; };
    descriptorHandler->openURL = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    settings->setApplicationVersionName(std::string("2.1"));
    settings->setApplicationVersionCode(std::string("7"));
    // Read after both the name and the code are set, because the expected texts below contain this
    // full version.
    const std::string version = settings->fullApplicationVersion();
    ASSERT_FALSE(version.empty());
    handler->attemptToLogin();
    answerIdentify({{"users", base::Value::array()},
                    {"message", {{"content", "Welcome aboard"}, {"hash", "h1"}}},
                    {"endpoints", {{"regenerate-passcode-url", "/device/reset"}}},
                    {"bootstrap", {{"update", {{"link", "https://127.0.0.1:9/build"}}}}}});

    ASSERT_TRUE(ui->welcomeMessage);
    EXPECT_EQ(ui->welcomeMessage->messageString, "Welcome aboard");
    ASSERT_TRUE(ui->endpointProvider);
    EXPECT_EQ(ui->endpointProvider->endpointForName(QRNRegeneratePasscodeEndpointName), "/device/reset");

    ASSERT_TRUE(descriptorHandler->presentedAlert());
    const auto& alert = *descriptorHandler->presentedAlert();
    EXPECT_EQ(alert.title, "W2R");
    EXPECT_EQ(alert.message, "Your version " + version + " is out of date. Please install the new one.");
    EXPECT_EQ(alert.cancelButtonTitle, "No, thanks");
    EXPECT_THAT(alert.otherButtonTitles, ElementsAre("Install"));

    // Index 0 is the cancel button and index 1 is "Install". The first click is refused because
    // openable is still false.
    descriptorHandler->alertViewClickedButtonAtIndex(1);
    EXPECT_THAT(opened, IsEmpty()) << "the platform cannot open it";
    // Switched on before the cancel button is tried, so that an unopened link there is due to the
    // button and not to the platform.
    openable = true;
    descriptorHandler->alertViewClickedButtonAtIndex(0);
    EXPECT_THAT(opened, IsEmpty()) << "\"No, thanks\" only closes";
    descriptorHandler->alertViewClickedButtonAtIndex(1);
    EXPECT_THAT(opened, ElementsAre("https://127.0.0.1:9/build"));

    // An update without a link only says so.
    auto withoutLink = std::make_shared<QRNSessionDescriptor>();
    withoutLink->updateDescriptor = std::make_shared<QRNApplicationUpdateDescriptor>();
    // Given straight to the handler, without another identify request. With no link to install
    // from, the offer is a plain toast that points to the development team.
    handler->sessionDescriptorAvailable(withoutLink);
    ASSERT_TRUE(visibleToast());
    EXPECT_EQ(visibleToast()->style, QRNToastStyleNormal);
    EXPECT_EQ(visibleToast()->prompt,
              "Your version " + version + " is out of date. Please contact the development team to get a new version.");
}

// The stand-alone login choice reports to its delegate instead of logging in.
class RecordingLoginHandlerDelegate : public base::Object, public QRNQALoginHandlerDelegate {
public:
    void loginHandlerAttemptToLoginAsDefaultUser() override { calls.push_back("default user"); }
    void loginHandlerShowLoginScreen() override { calls.push_back("login screen"); }
    void loginHandlerAttemptToLoginUsingExistingLoginDescriptor() override { calls.push_back("stored login"); }
    std::vector<std::string> calls;
};

TEST_F(QRNQALoginFlowTest, TheStandAloneLoginHandlerMakesTheSameChoice) {
    struct Case {
        const char* label;
        std::optional<std::string> defaultUser;
        bool storedLogin;
        bool tap;
        std::vector<std::string> calls;
    } cases[] = {
        {"default user", std::string("lead@example.com"), true, false, {"default user"}},
        {"stored login, toast hides", std::nullopt, true, false, {"stored login"}},
        {"stored login, toast tapped", std::nullopt, true, true, {"login screen"}},
        {"nothing", std::nullopt, false, false, {"login screen"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::TempHome fresh;
        ASSERT_NO_FATAL_FAILURE(startCase(c.defaultUser, c.storedLogin));
        auto loginHandler = injector->getObject<QRNQALoginHandler>();
        auto delegate = std::make_shared<RecordingLoginHandlerDelegate>();
        loginHandler->setDelegate(delegate);
        loginHandler->attemptToLogin();
        clock.advance(QRNToastController::ToastAnimationDuration);
        if (c.tap) module->toasts->tapVisibleToast();
        // Lets the toast run out in the tapped row too. If the tap did not cancel the stored
        // login, "stored login" would follow "login screen" in the calls and the comparison would
        // fail.
        clock.advance(QRNToastController::ToastLifetime);
        EXPECT_EQ(delegate->calls, c.calls);
        TearDown();
    }
}

}  // namespace
