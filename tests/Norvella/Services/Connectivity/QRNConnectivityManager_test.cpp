/*
 * Drives the connectivity manager through logins, losses and returns of the network and failed
 * identify requests, with a fake network and a fake reachability in place of the real ones. The
 * manager stands between the users service and a delegate: it is the service's delegate itself,
 * passes the answers on and adds toasts of its own. Two kinds of retry are covered: logins made
 * offline wait for the connection to return, while passing failures online wait on a timer. Tests
 * change the reachability, answer a request or advance the clock, then compare the requests sent
 * and the events noted. Several call SetUp() again to begin each case afresh.
 */
#include "Norvella/Model/Session/QRNUserDataModel.h"
#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Norvella/Services/Connectivity/QRNConnectivityManager.h"
#include "Norvella/Services/Network/QRNErrorNames.h"
#include "Norvella/Services/Network/QRNLoginRequest.h"
#include "Norvella/Services/Network/QRNUsersIdentifyService.h"
#include "Norvella/Utility/Categories/NSError+QRNAdditions.h"
#include "Norvella/Wiring/QRNDefaultModule.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/URLError.h"
#include "Platform/Services/Reachability.h"
#include "tests/Norvella/LogRoadTestSupport.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/support/TempHome.h"

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace qrn;
using ::testing::ElementsAre;

// Notes the toasts asked for and the answers passed on, in one list.
class RecordingConnectivityDelegate : public base::Object, public QRNConnectivityManagerDelegate {
public:
    // Notes the request count at the moment of the toast, if a test has asked for it by setting
    // `requestsSent`. Error toasts are not counted this way, so an offline message adds no entry.
    void showToastMessage(const std::string& message) override {
        events.push_back("toast: " + message);
        if (requestsSent) requestsAtToast.push_back(requestsSent());
    }
    void showErrorToastMessage(const std::string& message) override { events.push_back("error toast: " + message); }
    void sessionDescriptorAvailable(const std::shared_ptr<QRNSessionDescriptor>& descriptor) override {
        descriptors.push_back(descriptor);
        events.push_back("descriptor");
    }
    void loginFailedWithError(const base::ErrorPtr& error) override {
        // An error without a message is noted as "(null)", so it still leaves an event.
        events.push_back("failed: " + qrn_errorMessage(error).value_or("(null)"));
    }
    void loginScreenWithUsersList(const std::optional<QRNUserList>& users) override {
        // -1 stands for no list at all, which keeps it apart from an empty list, noted as 0.
        events.push_back(base::format("users: %ld", users ? static_cast<long>(users->size()) : -1L));
    }
    std::vector<std::string> events;
    std::vector<std::shared_ptr<QRNSessionDescriptor>> descriptors;
    // How many requests had gone out when each toast was asked for.
    std::function<size_t()> requestsSent;
    std::vector<size_t> requestsAtToast;
};

// Puts the two fakes into the default wiring and keeps them as public members, so a test holds the
// very objects that the manager works with.
class ConnectivityModule : public QRNDefaultModule {
public:
    explicit ConnectivityModule(const std::shared_ptr<QRNInternalSettings>& settings) { setSettings(settings); }
    void configure() override {
        // The default bindings are made first, so that the two below take precedence over them.
        QRNDefaultModule::configure();
        bindToClass<QRNNetworkService>(network);
        bindToClass<sys::Reachability>(reachability);
    }
    std::shared_ptr<logroadtest::FakeNetworkService> network = std::make_shared<logroadtest::FakeNetworkService>();
    std::shared_ptr<sys::FakeReachability> reachability = std::make_shared<sys::FakeReachability>();
};

class QRNConnectivityManagerTest : public testsupport::TempHomeTest {
protected:
    // Also called by tests from inside their loops. It makes a new module, and with it new fakes,
    // service and manager, so request counts start at zero again. The delegate and the settings
    // are carried over, so events must be taken before the next case compares them.
    void SetUp() override {
        base::setEnvironmentVariable("QRN_DEBUG", "NO");
        settings->setServerURL(std::string("https://127.0.0.1:9"));
        module = std::make_shared<ConnectivityModule>(settings);
        injector = di::createInjector(module);
        usersService = injector->getObject<QRNUsersIdentifyService>();
        // The second argument is the initial conditions; the first test looks for them in the
        // parameters of the identify request.
        manager = injector->getObject<QRNConnectivityManager>(usersService, base::Value({{"battery", 50}}));
        ASSERT_TRUE(manager);
        manager->setDelegate(delegate);
    }

    sys::FakeReachability& reachability() { return *module->reachability; }
    std::vector<std::shared_ptr<QRNIdentifyRequest>> identifies() const {
        return module->network->requestsOf<QRNIdentifyRequest>();
    }
    // Hands over the events since the last call and empties the list, so each comparison covers
    // one step alone. The clear() is needed because a moved-from vector is not guaranteed to be
    // empty.
    std::vector<std::string> takeEvents() {
        auto events = std::move(delegate->events);
        delegate->events.clear();
        return events;
    }

    // Declared before the manager and so destroyed after it: the edition's texts remain installed
    // for as long as the fixture's manager can ask for them.
    qrntest::EditionStrings strings;
    std::shared_ptr<QRNInternalSettings> settings = std::make_shared<QRNInternalSettings>();
    std::shared_ptr<ConnectivityModule> module;
    std::shared_ptr<di::Injector> injector;
    std::shared_ptr<QRNUsersIdentifyService> usersService;
    std::shared_ptr<QRNConnectivityManager> manager;
    std::shared_ptr<RecordingConnectivityDelegate> delegate = std::make_shared<RecordingConnectivityDelegate>();
};

// The expected toasts are the texts after lookup; this one is the edition's wording of the key
// that names Norvella.
const std::string OfflineLogin = "error toast: Cannot log in to TQD. Please check your connectivity.";
const std::string Reconnected = "toast: Reconnected to the network.";
const std::string ConnectionLost = "error toast: Connection lost.\nWorking in offline mode.";

TEST_F(QRNConnectivityManagerTest, OnlineTheIdentifyRequestGoesOutAtOnce) {
    // Nothing has been called on the manager yet, so making it is enough to start the watching and
    // to put it in place as the service's delegate.
    EXPECT_TRUE(reachability().isNotifierStarted());
    EXPECT_EQ(usersService->delegate(), manager);
    reachability().setStatus(sys::ReachableViaWWAN);
    manager->performLogin();
    ASSERT_EQ(identifies().size(), 1u);
    const auto parameters = identifies()[0]->requestParameters().value_or(base::Value::object());
    // Searches the dumped text, so the test does not depend on where in the parameters the
    // conditions are placed.
    EXPECT_EQ(parameters.dump().find("\"battery\":50") != std::string::npos, true) << parameters.dump();
    EXPECT_TRUE(takeEvents().empty());
    // A login made online leaves nothing waiting for a connection.
    EXPECT_TRUE(manager->internetConnectedBlocks().empty());
}

// Loss and return of the connection, step by step: what is sent and which toasts are asked for.
TEST_F(QRNConnectivityManagerTest, OfflineLoginRetriesOnReturnAndThenAnnouncesEveryChange) {
    struct Step {
        const char* label;
        std::function<void()> act;
        size_t identifiesSoFar;
        std::vector<std::string> events;
    } steps[] = {
        {"offline login", [&] { manager->performLogin(); }, 0, {OfflineLogin}},
        {"offline again before the return", [&] { manager->performLogin(); }, 0, {OfflineLogin}},
        {"a route that needs a connection brought up first counts for neither",
         [&] {
             reachability().setConnectionRequired(true);
             reachability().setStatus(sys::ReachableViaWiFi);
         },
         0,
         {}},
        {"back: each retry sends, one announcement",
         [&] {
             // Goes by way of NotReachable so that the following Wi-Fi status is a real change. No
             // loss is announced for it, as the route before had not counted as a connection.
             reachability().setConnectionRequired(false);
             reachability().setStatus(sys::NotReachable);
             reachability().setStatus(sys::ReachableViaWiFi);
         },
         2,
         {Reconnected}},
        {"lost", [&] { reachability().setStatus(sys::NotReachable); }, 2, {ConnectionLost}},
        {"back, without a new login", [&] { reachability().setStatus(sys::ReachableViaWWAN); }, 2, {Reconnected}},
        {"another change while connected announces nothing",
         [&] { reachability().setStatus(sys::ReachableViaWiFi); },
         2,
         {}},
        {"lost again", [&] { reachability().setStatus(sys::NotReachable); }, 2, {ConnectionLost}},
    };
    for (auto& step : steps) {
        SCOPED_TRACE(step.label);
        step.act();
        EXPECT_EQ(identifies().size(), step.identifiesSoFar);
        EXPECT_EQ(takeEvents(), step.events);
    }
}

// On the connection's return the new login goes out before "Reconnected to the network." is shown.
TEST_F(QRNConnectivityManagerTest, TheRetryIsSentBeforeTheReconnectedToast) {
    delegate->requestsSent = [this] { return identifies().size(); };
    manager->performLogin();
    reachability().setStatus(sys::ReachableViaWiFi);
    ASSERT_EQ(identifies().size(), 1u);
    // One toast, and one request already out when it was asked for; a 0 here would mean that the
    // toast came first.
    EXPECT_EQ(delegate->requestsAtToast, std::vector<size_t>{1});
}

TEST_F(QRNConnectivityManagerTest, OnlyANoConnectionFailureSchedulesARetry) {
    struct Case {
        const char* error;
        size_t identifiesAfterReturn;
        std::vector<std::string> eventsAfterReturn;
    } cases[] = {{QRNErrorNoConnection, 1, {Reconnected}}, {QRNErrorBadApplication, 0, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // A fresh manager for each error, so a retry left waiting by one case cannot send in the
        // next.
        SetUp();
        reachability().setStatus(sys::NotReachable);
        // Called directly on the manager, as the users service would do with a failed login, so no
        // request goes out before the return.
        manager->loginFailedWithError(norvellaErrorWithMessage(c.error));
        EXPECT_THAT(takeEvents(), ElementsAre("failed: " + std::string(c.error))) << "the delegate hears it first";
        reachability().setStatus(sys::ReachableViaWiFi);
        EXPECT_EQ(identifies().size(), c.identifiesAfterReturn);
        // After a bad application the return is silent as well: no login was waiting for it.
        EXPECT_EQ(takeEvents(), c.eventsAfterReturn);
    }
}

TEST_F(QRNConnectivityManagerTest, IdentifyAnswersArePassedOnUnchanged) {
    auto descriptor = std::make_shared<QRNSessionDescriptor>();
    // Goes through the service's delegate pointer, which is the manager, so the answers take the
    // same way as real ones.
    usersService->delegate()->sessionDescriptorAvailable(descriptor);
    usersService->delegate()->loginScreenWithUsersList(QRNUserList{std::make_shared<QRNUserDataModel>()});
    usersService->delegate()->loginScreenWithUsersList(std::nullopt);
    EXPECT_THAT(takeEvents(), ElementsAre("descriptor", "users: 1", "users: -1"));
    ASSERT_EQ(delegate->descriptors.size(), 1u);
    EXPECT_EQ(delegate->descriptors[0], descriptor);
}

TEST_F(QRNConnectivityManagerTest, AReleasedManagerNoLongerListens) {
    // Offline, so this leaves a retry waiting, the very thing that could keep the manager alive or
    // send after its release.
    manager->performLogin();
    takeEvents();
    // Drops the fixture's reference; the waiting retry must not hold another one that would let
    // the manager go on.
    manager.reset();
    reachability().setStatus(sys::ReachableViaWiFi);
    EXPECT_TRUE(identifies().empty());
    EXPECT_TRUE(takeEvents().empty());
}

// An identify that failed for a passing reason is sent again on the login's growing delay (60 s,
// doubling up to 10 min), until the service answers; then no more.
TEST_F(QRNConnectivityManagerTest, AFailedIdentifyIsTriedAgainOnAGrowingDelayUntilTheServiceAnswers) {
    base::VirtualClock clock{1700000000.0};
    struct Case {
        const char* label;
        // A time-out reaches the delegate under the bad-address name, the same one that the next
        // test uses for a refusal. The name alone therefore does not decide whether to try again.
        qrn::QRNMAPIResponsePtr failure;
        std::string error;
    } cases[] = {
        {"HTTP 500", logroadtest::jsonAnswer({{"status", "INTERNAL_SERVER_ERROR"}}, 500), QRNErrorInternalServerError},
        {"time-out", logroadtest::failedExchange(base::URLErrorTimedOut), QRNErrorBadAddress},
    };
    // Doubling from 60 gives 120, 240 and 480; the next would be 960 and is held at 600, which the
    // second 600 shows to be a ceiling.
    const std::vector<double> delays = {60, 120, 240, 480, 600, 600};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        // Online before the login, so the first request goes out at once and every later one can
        // come only from the timer.
        reachability().setStatus(sys::ReachableViaWiFi);
        manager->performLogin();
        for (size_t i = 0; i < delays.size(); ++i) {
            SCOPED_TRACE(i);
            // The login's own request and one for each delay gone by: at i = 2 there are three.
            ASSERT_EQ(identifies().size(), i + 1);
            logroadtest::answer(identifies().back(), c.failure);
            EXPECT_EQ(takeEvents(), std::vector<std::string>{"failed: " + c.error})
                << "the delegate hears each failure";
            ASSERT_EQ(manager->identifyRetryDelay(), delays[i]);
            // Stopping one second short and then adding it shows that the retry comes at the delay
            // itself and not sooner.
            clock.advance(delays[i] - 1);
            EXPECT_EQ(identifies().size(), i + 1) << "nothing before the delay";
            clock.advance(1);
        }
        // Six delays and the login make seven requests, the last still unanswered.
        ASSERT_EQ(identifies().size(), delays.size() + 1);

        // A clean service answers the last one.
        logroadtest::answer(identifies().back(), logroadtest::jsonAnswer({{"status", "OK"}, {"session_key", "k1"}}));
        EXPECT_THAT(takeEvents(), ElementsAre("descriptor", "users: -1"));
        // An empty delay means that no retry is scheduled; the hour that follows is six times the
        // longest delay and must stay quiet.
        EXPECT_FALSE(manager->identifyRetryDelay());
        clock.advance(3600);
        EXPECT_EQ(identifies().size(), delays.size() + 1) << "no retry after an answer";
    }
}

// A refusal by name, or a request refused on the device for its address, is not tried again.
TEST_F(QRNConnectivityManagerTest, AnIdentifyRefusedByNameIsNotTriedAgain) {
    base::VirtualClock clock{1700000000.0};
    for (const char* name : {QRNErrorBadApplication, QRNErrorBadAddress}) {
        SCOPED_TRACE(name);
        SetUp();
        reachability().setStatus(sys::ReachableViaWiFi);
        manager->performLogin();
        ASSERT_EQ(identifies().size(), 1u);
        // This answer carries just an error name, with no HTTP status or failed exchange behind
        // it, and so is final, even for the bad address that a time-out also reports.
        logroadtest::answer(identifies().back(), qrn::QRNMAPIResponse::refusedWithErrorMessage(name));
        EXPECT_FALSE(manager->identifyRetryDelay());
        clock.advance(3600);
        // Still the login's own request, an hour after the refusal.
        EXPECT_EQ(identifies().size(), 1u);
    }
}

}  // namespace
