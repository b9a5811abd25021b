// A tester logs in against the local QA service through the real screens: the QA session handler
// and its UI connection drive the quick-login list, the credentials form and the test-cycle list
// the way the QA UI handlers open them. Each step is checked on the window and on the requests
// the service recorded.

#include "Norvella/Model/Session/QRNCurrentSession.h"
#include "Norvella/Services/Network/QRNAuthenticationService.h"
#include "Norvella/Services/Session/QRNQASessionDescriptorHandler.h"
#include "Norvella/Services/Session/QRNQASessionHandler.h"
#include "Norvella/Services/Session/QRNQASessionUIConnection.h"
#include "Norvella/UI/Presentation/QRNLoginScreens.h"
#include "Norvella/Utility/QRNBASE64Coder.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Environment.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/Norvella/UI/Presentation/LoginScreensTestSupport.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"
#include "tests/peers/LocalQAService.h"
#include "tests/peers/MainLoop.h"
#include "tests/support/TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace qrn;
using peers::LocalQAService;
using Endpoint = peers::LocalQAService::Endpoint;
using ::testing::ElementsAre;

namespace {

// What the QA UI handlers do for the login and test-cycle screens, through the same calls.
class ScreensUIHandler : public base::Object, public QRNUIHandling, public QRNTestCyclesViewControllerDelegate {
public:
    static di::Requirements injectionRequires() {
        return {di::property("factory", &ScreensUIHandler::factory),
                di::property("windowManager", &ScreensUIHandler::windowManager)};
    }
    void showReportProblemScreen() override {}
    void showReportFeedbackScreen() override {}
    void showReportBugScreen() override {}
    void showLoginScreen() override {
        QRNShowCredentialsLoginScreen(*factory, *windowManager, nullptr, endpointProvider, loginDelegate());
    }
    void showLoginTableViewWithUsers(const std::vector<std::shared_ptr<QRNUserDataModel>>& users) override {
        QRNShowQuickLoginScreen(*factory, *windowManager, users, nullptr, loginDelegate());
    }
    void showTestCyclesScreen(const std::vector<std::shared_ptr<QRNTestCycle>>& cycles) override {
        QRNShowTestCyclesScreen(*factory, *windowManager, cycles, sharedAs<ScreensUIHandler>());
    }
    void showOfflineTestCycleScreen() override {}
    void showTutorialIfNecessary() override {}
    void setWelcomeMessage(std::shared_ptr<QRNWelcomeMessage>) override {}
    void setEndpointProvider(std::shared_ptr<QRNEndpointProviding> provider) override { endpointProvider = std::move(provider); }
    void setDelegate(std::weak_ptr<QRNUIHandlingDelegate> delegate) override { delegate_ = std::move(delegate); }

    void testCyclesViewControllerDidSelectTestCycle(QRNTestCyclesViewController&,
                                                    const std::shared_ptr<QRNTestCycle>& cycle) override {
        if (auto delegate = delegate_.lock()) delegate->testCycleSelected(cycle);
        windowManager->dismissWindow();
    }

    std::shared_ptr<di::ObjectFactory> factory;
    std::shared_ptr<QRNWindowManager> windowManager;
    std::shared_ptr<QRNEndpointProviding> endpointProvider;

private:
    std::weak_ptr<QRNLoginViewControllerDelegate> loginDelegate() const {
        return std::dynamic_pointer_cast<QRNLoginViewControllerDelegate>(delegate_.lock());
    }
    std::weak_ptr<QRNUIHandlingDelegate> delegate_;
};

class NoOldSessions : public QRNOldSessionsHandler {
public:
    void resumeOldSessions() override {}
};

class EndToEndModule : public logintest::LoginScreensModule {
public:
    using LoginScreensModule::LoginScreensModule;
    void configure() override {
        LoginScreensModule::configure();
        bindClassToProtocol<QRNQASessionHandler, QRNSessionHandling>();
        bindClassToProtocol<QRNQASessionDescriptorHandler, QRNSessionDescriptorHandling>();
        bindClassToProtocol<ScreensUIHandler, QRNUIHandling>();
        registerSingleton<ScreensUIHandler>();
        bindToClass<QRNOldSessionsHandler>(std::make_shared<NoOldSessions>());
    }
};

class QRNQALoginEndToEndTest : public testsupport::TempHomeTest {
protected:
    QRNQALoginEndToEndTest() { base::setEnvironmentVariable("QRN_DEBUG", "NO"); }
    ~QRNQALoginEndToEndTest() override {
        if (injector)
            if (auto network = injector->getObject<QRNNetworkService>()) network->cancel();
    }
    void start(bool rovik) {
        settings->setServerURL(service.serverURL());
        settings->setApplicationId(std::string("app-key-1234"));
        settings->setRequestNorvellaMode(std::string("QA_MODE"));
        settings->setWithRovik(rovik);
        module = std::make_shared<EndToEndModule>(settings);
        injector = di::createInjector(module);
        theme.emplace(injector);
        handler = std::dynamic_pointer_cast<QRNQASessionHandler>(injector->getObject<QRNSessionHandling>());
        auto ui = injector->getObject<QRNUIHandling>();
        connection = injector->getObject<QRNQASessionUIConnection>(ui, handler);
        ASSERT_TRUE(handler && connection);
        handler->attemptToLogin();
    }
    template <typename T>
    std::shared_ptr<T> waitForScreen() {
        std::shared_ptr<T> shown;
        bool ok = waitFor([&] {
            shown = std::dynamic_pointer_cast<T>(module->windowManager->root());
            return shown != nullptr;
        });
        EXPECT_TRUE(ok) << "no screen; window calls: " << ::testing::PrintToString(module->windowManager->calls);
        return shown;
    }
    bool waitFor(const std::function<bool()>& condition) { return peers::runMainLoopAndClockUntil(clock, condition); }
    std::vector<std::string> loginsSent() const {
        std::vector<std::string> credentials;
        for (const auto& request : service.requests(Endpoint::Login)) credentials.push_back(request.header("Authorization").value_or("(none)"));
        return credentials;
    }
    static std::string basic(const std::string& email, const std::string& password) {
        return "Basic " + QRNBASE64Coder::encodeString(email + ":" + password);
    }
    std::shared_ptr<QRNCurrentSession> session() { return handler->currentSessionHandle(); }

    qrntest::EditionStrings strings;
    imagetest::DeviceScope device;
    base::VirtualClock clock{1700000000.0};
    LocalQAService service{LocalQAService::Options{peers::LoopbackServer::Scheme::HTTPS, "/api", false}};
    std::shared_ptr<QRNInternalSettings> settings = std::make_shared<QRNInternalSettings>();
    std::shared_ptr<EndToEndModule> module;
    std::shared_ptr<di::Injector> injector;
    std::optional<logintest::ThemeScope> theme;
    std::shared_ptr<QRNQASessionHandler> handler;
    std::shared_ptr<QRNQASessionUIConnection> connection;
};

TEST_F(QRNQALoginEndToEndTest, ATesterPicksTheirNameFromTheQuickLoginList) {
    service.setUsers(base::Value::array({{{"name", "Bob Tester"}, {"email", "bob@example.org"}},
                                         {{"name", "Ann Tester"}, {"email", "ann@example.org"}}}));
    start(false);
    auto list = waitForScreen<QRNQuickLoginViewController>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->users().size(), 2u);
    EXPECT_EQ(list->users()[0]->userName, "Ann Tester");
    auto table = list->quickLoginView()->tableView();
    list->didSelectRowAtIndexPath(*table, ui::IndexPath::forRow(0, 0));
    EXPECT_THAT(module->windowManager->calls, ElementsAre("jump in QRNQuickLoginViewController", "dismiss"));
    ASSERT_TRUE(waitFor([&] { return service.requests(Endpoint::Login).size() == 1; }));
    EXPECT_THAT(loginsSent(), ElementsAre(basic("ann@example.org", "")));
    EXPECT_EQ(service.requests(Endpoint::Identify).size(), 1u);
    EXPECT_TRUE(waitFor([&] { return session()->fileManagerService->restoredSessionKey().has_value(); }));
}

TEST_F(QRNQALoginEndToEndTest, AWrongPasswordShowsTheErrorAndTheRightOneClosesTheForm) {
    service.setUsers(base::Value::array());
    service.enqueue(Endpoint::Login, LocalQAService::errorAnswer("BAD_CREDENTIALS"));
    start(false);
    auto form = waitForScreen<QRNCredentialsLoginViewController>();
    ASSERT_TRUE(form);
    auto view = form->loginView();
    view->loginTextField()->setText("tester@example.org");
    view->passwordTextField()->setText("wrong");
    view->loginButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(form->activityIndicator->superview());
    ASSERT_TRUE(waitFor([&] { return !module->errorPopup->shown.empty(); }));
    EXPECT_THAT(module->errorPopup->shown,
                ElementsAre(logintest::PopupShown{"Login Failed:", "Check credentials and retry.", 3.0}));
    EXPECT_FALSE(form->activityIndicator->superview());
    EXPECT_EQ(module->windowManager->root(), form) << "the form stays for another attempt";
    EXPECT_THAT(loginsSent(), ElementsAre(basic("tester@example.org", "wrong")));

    view->passwordTextField()->setText("right");
    view->loginButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(waitFor([&] { return module->windowManager->calls.back() == "dismiss"; }));
    EXPECT_THAT(loginsSent(), ElementsAre(basic("tester@example.org", "wrong"), basic("tester@example.org", "right")));
    EXPECT_THAT(module->windowManager->calls, ElementsAre("jump in QRNCredentialsLoginViewController", "dismiss"));
}

TEST_F(QRNQALoginEndToEndTest, ATestingServiceLoginShowsTheTestCyclesAndKeepsTheChoice) {
    base::Value descriptor = service.descriptor();
    descriptor["rv_test_cycles"] = base::Value::array({{{"name", "Smoke"}, {"id", 31}}, {{"name", "Regression"}, {"id", 32}}});
    service.setDescriptor(descriptor);
    service.setUsers(base::Value::array());
    start(true);
    auto form = waitForScreen<QRNCredentialsLoginViewController>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->loginView()->className(), "QRNPasswordLoginView");
    form->loginView()->loginTextField()->setText("tester@example.org");
    form->loginView()->passwordTextField()->setText("secret");
    form->loginView()->loginButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    auto cycles = waitForScreen<QRNTestCyclesViewController>();
    ASSERT_TRUE(cycles);
    EXPECT_THAT(module->windowManager->calls, ElementsAre("jump in QRNCredentialsLoginViewController", "dismiss",
                                                          "jump in QRNTestCyclesViewController"));
    ASSERT_EQ(cycles->testCycles.size(), 2u);
    EXPECT_THAT(loginsSent(), ElementsAre(basic("tester@example.org", "secret")));
    cycles->didSelectRowAtIndexPath(*cycles->contentView()->tableView(), ui::IndexPath::forRow(1, 0));
    ASSERT_TRUE(session()->testCycle());
    EXPECT_EQ(session()->testCycle()->name, "Regression");
    EXPECT_EQ(module->windowManager->calls.back(), "dismiss");
}

}  // namespace
