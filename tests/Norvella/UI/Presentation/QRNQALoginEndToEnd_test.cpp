// A tester logs in against the local QA service through the real screens: the QA session handler,
// its UI connection and the QA UI handler (the testing service's for its mode) open the quick-login
// list, the credentials form and the test-cycle list. Each step is checked on the window and on the
// requests the service recorded. A wrong password is also tried on the SDK's own overlay window and
// toasts, with taps and typing on a headless phone.

#include "Norvella/Model/Session/QRNUserDataModel.h"
#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Services/Network/QRNAuthenticationService.h"
#include "Norvella/Services/Session/QRNOldSessionsHandler.h"
#include "Norvella/Services/Session/QRNQASessionDescriptorHandler.h"
#include "Norvella/Services/Session/QRNQASessionHandler.h"
#include "Norvella/Services/Session/QRNQASessionUIConnection.h"
#include "Norvella/UI/Presentation/CredentialsLogin/QRNBaseCredentialsView.h"
#include "Norvella/UI/Presentation/CredentialsLogin/QRNCredentialsLoginViewController.h"
#include "Norvella/UI/Presentation/CredentialsLogin/QRNLoginCredentialsView.h"
#include "Norvella/UI/Presentation/PasscodeLogin/QRNForgotPasscodeViewController.h"
#include "Norvella/UI/Presentation/QRNActivityIndicatorView.h"
#include "Norvella/UI/Presentation/QRNToastController.h"
#include "Norvella/UI/Presentation/QRNToastWindow.h"
#include "Norvella/UI/Presentation/QuickLogin/QRNQuickLoginViewController.h"
#include "Norvella/UI/Presentation/QuickLogin/QRNZEVQuickLoginViewLayout.h"
#include "Norvella/UI/Presentation/TestCycles/QRNTestCyclesViewController.h"
#include "Norvella/UI/Reporting/QRNIssueComposer.h"
#include "Norvella/UI/Reporting/QRNUIHandler.h"
#include "Norvella/UI/Reporting/ReportIssue/QRNReportIssueView.h"
#include "Norvella/Utility/QRNBASE64Coder.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/IndexPath.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/TextField.h"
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

// Drives a whole login from the first request to the last window, with two fixtures that build
// their injector from the same module. In both, start() fills the settings, builds the injector,
// joins session handler and UI handler through the connection, and then calls attemptToLogin(), so
// the service's users, descriptor and queued answers must be set before it. Answers come back
// through the main loop, so the tests wait on a condition and then compare windows and recorded
// requests. The first fixture reads a window manager that records its calls; the second taps and
// types on a headless host and looks at the overlay itself.
class NoOldSessions : public QRNOldSessionsHandler {
public:
    // Does nothing, so no earlier session is resumed beside the login under test.
    void resumeOldSessions() override {}
};

class EndToEndModule : public logintest::LoginScreensModule {
public:
    using LoginScreensModule::LoginScreensModule;
    void configure() override {
        LoginScreensModule::configure();
        bindClassToProtocol<QRNQASessionHandler, QRNSessionHandling>();
        bindClassToProtocol<QRNQASessionDescriptorHandler, QRNSessionDescriptorHandling>();
        // The UI handler is picked while the bindings are made, so withRovik has to be set before
        // the injector is created. Without settings the plain handler is bound.
        auto settings = this->settings();
        if (settings && settings->withRovik()) {
            bindClassToProtocol<QRNRovikUIHandler, QRNUIHandling>();
        } else {
            bindClassToProtocol<QRNUIHandler, QRNUIHandling>();
        }
        // As singletons, the composers the UI handler holds are the same objects for every user of
        // this injector, so a test cycle set on one is seen wherever it is used.
        registerSingleton<QRNBugIssueComposer>();
        registerSingleton<QRNFeedbackIssueComposer>();
        bindToClass<QRNOldSessionsHandler>(std::make_shared<NoOldSessions>());
    }
};

class QRNQALoginEndToEndTest : public testsupport::TempHomeTest {
protected:
    // Runs after the members below are built but before start() creates any SDK object through the
    // injector.
    QRNQALoginEndToEndTest() { base::setEnvironmentVariable("QRN_DEBUG", "NO"); }
    ~QRNQALoginEndToEndTest() override {
        // The injector is null if a test ends before start(). Requests still under way are
        // cancelled here, while the service, the clock and the handlers still exist, since members
        // are destroyed only after this body.
        if (injector)
            if (auto network = injector->getObject<QRNNetworkService>()) network->cancel();
    }
    void start(bool rovik) {
        // The module and the injector are made from these settings further down, so all of them
        // are filled in first. The address comes from the service that this fixture is running.
        settings->setServerURL(service.serverURL());
        settings->setApplicationId(std::string("app-key-1234"));
        settings->setRequestNorvellaMode(std::string("QA_MODE"));
        settings->setWithRovik(rovik);
        module = std::make_shared<EndToEndModule>(settings);
        injector = di::createInjector(module);
        theme.emplace(injector);
        // The tests need the concrete classes behind the two protocols. A binding to some other
        // class makes the cast null, and the assertion below stops start() before anything is
        // sent.
        handler = std::dynamic_pointer_cast<QRNQASessionHandler>(injector->getObject<QRNSessionHandling>());
        ui = std::dynamic_pointer_cast<QRNUIHandler>(injector->getObject<QRNUIHandling>());
        ASSERT_TRUE(handler && ui);
        // The testing service's handler also casts to QRNUIHandler, so the cast above succeeds in
        // both modes. This second cast tells whether the mode picked the right one.
        EXPECT_EQ(std::dynamic_pointer_cast<QRNRovikUIHandler>(ui) != nullptr, rovik);
        // Made before the login starts, so the connection is in place when the handler has
        // something to show. The fixture keeps it alive for the whole test.
        connection =
            injector->getObject<QRNQASessionUIConnection>(std::static_pointer_cast<QRNUIHandling>(ui), handler);
        ASSERT_TRUE(connection);
        // Only sets the login going. The screens appear later, once a test runs the main loop.
        handler->attemptToLogin();
    }
    // The screen is the root of the one SDK window, which is on screen.
    template <typename T>
    bool onScreen(const std::shared_ptr<T>& screen) const {
        // The window is fetched anew on each call, as it may have been taken away since. A null
        // screen gives false rather than a failure, and the last comparison makes sure the view is
        // really inside that window.
        auto window = module->windowManager->window();
        return screen && window && !window->isHidden() && window->rootViewController() == screen &&
               screen->view()->window() == window;
    }
    bool windowGone() const { return !module->windowManager->isWindowDisplayed(); }
    template <typename T>
    std::shared_ptr<T> waitForScreen() {
        // The cast gives null both for an empty window and for a screen of another type, so the
        // wait passes over a screen that is still up. After the testing-service login, for
        // example, the credentials form may still be the root when the wait for the cycle list
        // begins. On a timeout the failure prints the window calls and the result is null, so
        // callers assert on it.
        std::shared_ptr<T> shown;
        bool ok = waitFor([&] {
            shown = std::dynamic_pointer_cast<T>(module->windowManager->root());
            return shown != nullptr;
        });
        EXPECT_TRUE(ok) << "no screen; window calls: " << ::testing::PrintToString(module->windowManager->calls);
        return shown;
    }
    // Runs the main loop and moves the virtual clock together, so that answers from the service
    // and timed steps can both make the condition true.
    bool waitFor(const std::function<bool()>& condition) { return peers::runMainLoopAndClockUntil(clock, condition); }
    std::vector<std::string> loginsSent() const {
        std::vector<std::string> credentials;
        // One entry per login request, in the order the service lists them. A request without the
        // header shows as "(none)", so it still counts and stands out in a failed comparison.
        for (const auto& request : service.requests(Endpoint::Login))
            credentials.push_back(request.header("Authorization").value_or("(none)"));
        return credentials;
    }
    static std::string basic(const std::string& email, const std::string& password) {
        return "Basic " + QRNBASE64Coder::encodeString(email + ":" + password);
    }
    std::shared_ptr<QRNCurrentSession> session() { return handler->currentSessionHandle(); }

    qrntest::EditionStrings strings;
    imagetest::DeviceScope device;
    // The clock, the service and the settings are declared before the module and the injector, so
    // they are built earlier and destroyed later than the objects that use them.
    base::VirtualClock clock{1700000000.0};
    // Each test gets a fixture of its own, so the recorded requests and queued answers start
    // empty.
    LocalQAService service{LocalQAService::Options{peers::LoopbackServer::Scheme::HTTPS, "/api", false}};
    std::shared_ptr<QRNInternalSettings> settings = std::make_shared<QRNInternalSettings>();
    std::shared_ptr<EndToEndModule> module;
    std::shared_ptr<di::Injector> injector;
    // Optional because the scope needs the injector, which exists only after start(). Being
    // declared later, it also ends before the injector does.
    std::optional<logintest::ThemeScope> theme;
    std::shared_ptr<QRNQASessionHandler> handler;
    std::shared_ptr<QRNUIHandler> ui;
    std::shared_ptr<QRNQASessionUIConnection> connection;
};

TEST_F(QRNQALoginEndToEndTest, ATesterPicksTheirNameFromTheQuickLoginList) {
    // Bob is listed first on purpose: finding Ann at index 0 below shows that the list sorts the
    // users itself.
    service.setUsers(base::Value::array({{{"name", "Bob Tester"}, {"email", "bob@example.org"}},
                                         {{"name", "Ann Tester"}, {"email", "ann@example.org"}}}));
    start(false);
    auto list = waitForScreen<QRNQuickLoginViewController>();
    ASSERT_TRUE(list);
    EXPECT_TRUE(onScreen(list));
    EXPECT_TRUE(service.requests(Endpoint::Login).empty()) << "nothing is sent before the tester chooses";
    ASSERT_EQ(list->users().size(), 2u);
    EXPECT_EQ(list->users()[0]->userName, "Ann Tester");
    // The list holds its delegate weakly, and the connection is that delegate, so a tap travels
    // from the list through the connection to the session handler.
    EXPECT_EQ(list->delegate.lock(), std::dynamic_pointer_cast<QRNLoginViewControllerDelegate>(connection));
    auto table = list->quickLoginView()->tableView();
    list->didSelectRowAtIndexPath(*table, ui::IndexPath::forRow(0, 0));
    // No loop has run since the tap, so the window closes at once and does not wait for the
    // service's answer.
    EXPECT_THAT(module->windowManager->calls, ElementsAre("jump in QRNQuickLoginViewController", "dismiss"));
    EXPECT_TRUE(windowGone());
    ASSERT_TRUE(waitFor([&] { return service.requests(Endpoint::Login).size() == 1; }));
    // The quick-login list asks for no password, so the login goes out with the chosen email and
    // an empty one.
    EXPECT_THAT(loginsSent(), ElementsAre(basic("ann@example.org", "")));
    // The login after the choice uses the session already identified; a second identify request
    // would make this 2.
    EXPECT_EQ(service.requests(Endpoint::Identify).size(), 1u);
    // The service records a request before the app has dealt with the answer, so the stored
    // session key is waited for separately. Once it is there the login is complete, and the check
    // for further windows means something.
    EXPECT_TRUE(waitFor([&] { return session()->fileManagerService->restoredSessionKey().has_value(); }));
    EXPECT_TRUE(windowGone()) << "no test cycles, no tutorial: nothing more opens";
}

TEST_F(QRNQALoginEndToEndTest, AWrongPasswordShowsTheErrorAndTheRightOneClosesTheForm) {
    // With no users to choose from, the credentials form opens in place of the quick-login list.
    service.setUsers(base::Value::array());
    // The queued error answers the first login only. The second attempt finds the queue empty and
    // gets the service's ordinary success.
    service.enqueue(Endpoint::Login, LocalQAService::errorAnswer("BAD_CREDENTIALS"));
    start(false);
    auto form = waitForScreen<QRNCredentialsLoginViewController>();
    ASSERT_TRUE(form);
    EXPECT_TRUE(onScreen(form));
    auto view = form->loginView();
    EXPECT_EQ(view->loginTextField()->text(), "") << "nothing stored yet";
    view->loginTextField()->setText("tester@example.org");
    view->passwordTextField()->setText("wrong");
    view->loginButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // Checked straight after the tap, before the loop runs: the indicator goes up as the login is
    // sent and must be gone once the error shows.
    EXPECT_TRUE(form->activityIndicator->superview());
    ASSERT_TRUE(waitFor([&] { return !logintest::errorPopupsIn(form->view()).empty(); }));
    EXPECT_THAT(logintest::errorPopupsIn(form->view()),
                ElementsAre(logintest::PopupShown{"Login Failed:", "Check credentials and retry."}));
    EXPECT_FALSE(form->activityIndicator->superview());
    EXPECT_TRUE(onScreen(form)) << "the form stays for another attempt";
    EXPECT_THAT(loginsSent(), ElementsAre(basic("tester@example.org", "wrong")));

    // Only the password is replaced. The email stays from the first attempt, as the second header
    // below shows.
    view->passwordTextField()->setText("right");
    view->loginButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // back() is valid here because the form's own "jump in" is already in the record.
    ASSERT_TRUE(waitFor([&] { return module->windowManager->calls.back() == "dismiss"; }));
    EXPECT_TRUE(windowGone());
    EXPECT_THAT(loginsSent(), ElementsAre(basic("tester@example.org", "wrong"), basic("tester@example.org", "right")));
    // The whole record is compared, so a failed attempt that closed or reopened the window would
    // show up as an extra call.
    EXPECT_THAT(module->windowManager->calls, ElementsAre("jump in QRNCredentialsLoginViewController", "dismiss"));

    // The next form (a change of user) starts from the login the handler finds stored.
    ui->showLoginScreen();
    // Read without a wait, since this call puts the form up directly, with no request to the
    // service in between.
    auto again = std::dynamic_pointer_cast<QRNCredentialsLoginViewController>(module->windowManager->root());
    ASSERT_TRUE(again);
    EXPECT_TRUE(onScreen(again));
    EXPECT_EQ(again->loginView()->loginTextField()->text(), "tester@example.org");
    // The stored password is the accepted "right", not the "wrong" that was tried first.
    EXPECT_EQ(again->loginView()->passwordTextField()->text(), "right");
}

TEST_F(QRNQALoginEndToEndTest, TheFormsPasscodeResetGoesToTheServiceTheIdentifyAnswerNamed) {
    service.setUsers(base::Value::array());
    start(false);
    auto form = waitForScreen<QRNCredentialsLoginViewController>();
    ASSERT_TRUE(form);
    // Both checks concern what the form was given when it was built: the reset service and the
    // endpoint that decides whether the recovery button is hidden.
    ASSERT_TRUE(form->resetPasscodeService);
    EXPECT_FALSE(form->shouldHidePasscodeRecoveryButton()) << "the endpoint provider reached the form";
    auto forgot = injector->getObject<QRNForgotPasscodeViewController>();
    ASSERT_TRUE(forgot);
    // Presented by the test itself, without animation, so the slide checked later is only the one
    // that takes the screen away.
    form->presentViewController(forgot, false, nullptr);
    // The form has to be the delegate before the button is pressed, because the outcome is read
    // from the form: its activity indicator and the controller it presents.
    forgot->delegate = std::dynamic_pointer_cast<QRNForgotPasscodeViewControllerDelegate>(form);
    forgot->forgotPasscodeView()->emailTextField()->textField()->setText("tester@example.org");
    forgot->requestPasscodeButtonPressed();
    // This shows only that the request reached the service. The app may not have handled the
    // answer yet, hence the next wait.
    ASSERT_TRUE(waitFor([&] { return service.requests(Endpoint::Reset).size() == 1; }));
    // The answer takes the overlay away; then the screen slides off and the toast follows.
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return !form->activityIndicator->superview(); }));
    // The wait above runs the loop without moving the clock, so the slide has not advanced. This
    // second carries it through, and the next wait lets the loop finish the dismissal.
    clock.advance(1.0);
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return !form->presentedViewController(); }));
    ASSERT_TRUE(module->toasts->visibleToast());
    EXPECT_EQ(module->toasts->visibleToast()->promptText(), "A new passcode was sent to your email");
    // The reset screen must not have shown an error on the way to the success toast.
    EXPECT_TRUE(logintest::errorPopupsIn(forgot->view()).empty());
}

TEST_F(QRNQALoginEndToEndTest, ATestingServiceLoginShowsTheTestCyclesAndKeepsTheChoice) {
    // Starts from the service's own descriptor and adds just the two cycles, so the rest of the
    // answer stays as in the other tests.
    base::Value descriptor = service.descriptor();
    descriptor["rv_test_cycles"] =
        base::Value::array({{{"name", "Smoke"}, {"id", 31}}, {{"name", "Regression"}, {"id", 32}}});
    service.setDescriptor(descriptor);
    service.setUsers(base::Value::array());
    // With true the module binds the testing service's UI handler, and start() checks that it did.
    start(true);
    auto form = waitForScreen<QRNCredentialsLoginViewController>();
    ASSERT_TRUE(form);
    EXPECT_TRUE(onScreen(form));
    // The same controller carries a different view in this mode, so the class name is what tells
    // the forms apart.
    EXPECT_EQ(form->loginView()->className(), "QRNPasswordLoginView");
    form->loginView()->loginTextField()->setText("tester@example.org");
    form->loginView()->passwordTextField()->setText("secret");
    form->loginView()->loginButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    auto cycles = waitForScreen<QRNTestCyclesViewController>();
    ASSERT_TRUE(cycles);
    EXPECT_TRUE(onScreen(cycles));
    // The order matters: the form is dismissed before the cycle list comes in, so the two screens
    // never share the window.
    EXPECT_THAT(module->windowManager->calls, ElementsAre("jump in QRNCredentialsLoginViewController", "dismiss",
                                                          "jump in QRNTestCyclesViewController"));
    ASSERT_EQ(cycles->testCycles.size(), 2u);
    EXPECT_THAT(loginsSent(), ElementsAre(basic("tester@example.org", "secret")));
    // Row 1 is the second cycle in the descriptor, "Regression". Choosing it rather than the first
    // row shows that the index is used.
    cycles->didSelectRowAtIndexPath(*cycles->contentView()->tableView(), ui::IndexPath::forRow(1, 0));
    ASSERT_TRUE(session()->testCycle());
    EXPECT_EQ(session()->testCycle()->name, "Regression");
    // The cycle list leaves with "move out", where the login form ended with "dismiss".
    EXPECT_EQ(module->windowManager->calls.back(), "move out");
    EXPECT_TRUE(windowGone());
    // The report window names the cycle.
    ASSERT_TRUE(ui->bugComposer->selectedTestCycle());
    EXPECT_EQ(ui->bugComposer->selectedTestCycle()->name, "Regression");
    // The two composers are separate objects, so the choice has to reach each of them.
    ASSERT_TRUE(ui->feedbackComposer->selectedTestCycle());
    EXPECT_EQ(ui->feedbackComposer->selectedTestCycle()->name, "Regression");
}

// The SDK's own overlay window and toasts over a host app on a headless phone: after a wrong
// password the form's pop-up shows alone, the session's toast follows once it has gone, and the
// toast's "try again" keeps the form with what the tester typed.
class QRNWrongPasswordOnScreenTest : public testsupport::TempHomeTest {
protected:
    QRNWrongPasswordOnScreenTest() {
        base::setEnvironmentVariable("QRN_DEBUG", "NO");
        // The host app's window is visible and key before the SDK starts, so the SDK's window and
        // toasts have an app to lie over.
        appWindow->setBackgroundColor(gfx::Color::whiteColor());
        auto label = std::make_shared<ui::Label>();
        label->setText("Host app");
        label->setFrame({16, 40, 200, 40});
        appWindow->addSubview(label);
        appWindow->makeKeyAndVisible();
    }
    ~QRNWrongPasswordOnScreenTest() override {
        // The order lets everything wind down while the host still exists: requests are cancelled,
        // the overlay is dismissed, a second passes for its closing, and only then is the app's
        // window hidden.
        if (injector)
            if (auto network = injector->getObject<QRNNetworkService>()) network->cancel();
        if (windows) windows->dismissWindow();
        host.advance(1.0);
        appWindow->setHidden(true);
    }
    void start() {
        settings->setServerURL(service.serverURL());
        settings->setApplicationId(std::string("app-key-1234"));
        settings->setRequestNorvellaMode(std::string("QA_MODE"));
        // The extra argument sets this module apart from the first fixture's. The window manager
        // and the toast window are then taken from the injector and not from the module's
        // recorder.
        module = std::make_shared<EndToEndModule>(settings, true);
        injector = di::createInjector(module);
        theme.emplace(injector);
        windows = injector->getObject<QRNWindowManager>();
        toastWindow = injector->getObject<QRNToastWindow>();
        handler = std::dynamic_pointer_cast<QRNQASessionHandler>(injector->getObject<QRNSessionHandling>());
        ui = std::dynamic_pointer_cast<QRNUIHandler>(injector->getObject<QRNUIHandling>());
        ASSERT_TRUE(windows && toastWindow && handler && ui);
        connection =
            injector->getObject<QRNQASessionUIConnection>(std::static_pointer_cast<QRNUIHandling>(ui), handler);
        handler->attemptToLogin();
    }
    bool waitFor(const std::function<bool()>& condition) {
        // The host owns the virtual clock here, so waiting also moves the time that its animations
        // run on.
        return peers::runMainLoopAndClockUntil(*host.virtualClock(), condition);
    }
    std::shared_ptr<QRNCredentialsLoginViewController> form() const {
        // Null for no window, a hidden window or another root screen. A test can therefore wait
        // for the form to appear, and later compare the pointer to see that it is still the same
        // one.
        auto window = windows->visibleWindow();
        if (!window || window->isHidden()) return nullptr;
        return std::dynamic_pointer_cast<QRNCredentialsLoginViewController>(window->qrnRootViewController());
    }
    // The toast on screen, if any.
    std::shared_ptr<QRNToastView> toast() const {
        // A hidden window counts as no toast, even if a toast view is still among its subviews.
        if (toastWindow->isHidden()) return nullptr;
        for (const auto& view : toastWindow->subviews())
            if (auto shown = std::dynamic_pointer_cast<QRNToastView>(view)) return shown;
        return nullptr;
    }
    // The form shown, a tester's address and a wrong password typed into it, and Login tapped.
    void logInWithAWrongPassword(std::shared_ptr<QRNCredentialsLoginViewController>& shown) {
        // The users and the queued error are set before start(), which begins the login at once.
        service.setUsers(base::Value::array());
        service.enqueue(Endpoint::Login, LocalQAService::errorAnswer("BAD_CREDENTIALS"));
        start();
        ASSERT_TRUE(waitFor([&] { return form() != nullptr; }));
        shown = form();
        // Gives the form a second to settle before the taps.
        host.advance(1.0);
        auto view = shown->loginView();
        typeInto(view->loginTextField(), "tester@example.org");
        typeInto(view->passwordTextField(), "wrong");
        ASSERT_TRUE(host.tap(view->loginButton()));
    }
    void typeInto(const ui::ViewPtr& field, const std::string& text) {
        // typeText() names no field: the text goes to whichever one has the focus, so the tap must
        // come first.
        ASSERT_TRUE(host.tap(field));
        ASSERT_TRUE(host.typeText(text));
        // The form moves out of the keyboard's way meanwhile.
        host.advance(0.5);
    }

    qrntest::EditionStrings strings;
    // Declared before the app window, whose initializer already asks for the main screen's bounds,
    // and therefore destroyed after it.
    host::HeadlessHost host;
    ui::WindowPtr appWindow = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
    LocalQAService service{LocalQAService::Options{peers::LoopbackServer::Scheme::HTTPS, "/api", false}};
    std::shared_ptr<QRNInternalSettings> settings = std::make_shared<QRNInternalSettings>();
    std::shared_ptr<EndToEndModule> module;
    std::shared_ptr<di::Injector> injector;
    std::optional<logintest::ThemeScope> theme;
    std::shared_ptr<QRNWindowManager> windows;
    std::shared_ptr<QRNToastWindow> toastWindow;
    std::shared_ptr<QRNQASessionHandler> handler;
    std::shared_ptr<QRNUIHandler> ui;
    std::shared_ptr<QRNQASessionUIConnection> connection;
};

TEST_F(QRNWrongPasswordOnScreenTest, OneMessageAtATimeAndTryingAgainKeepsWhatWasTyped) {
    std::shared_ptr<QRNCredentialsLoginViewController> shown;
    // An ASSERT inside a helper leaves only that helper. This wrapper stops the test as well,
    // before the form pointer is used, and it is why the helper returns nothing and hands the form
    // back through a parameter.
    ASSERT_NO_FATAL_FAILURE(logInWithAWrongPassword(shown));
    auto view = shown->loginView();
    ASSERT_TRUE(waitFor([&] { return !logintest::errorPopupsIn(shown->view()).empty(); }));
    EXPECT_THAT(logintest::errorPopupsIn(shown->view()),
                ElementsAre(logintest::PopupShown{"Login Failed:", "Check credentials and retry."}));

    // The pop-up alone while it lasts (3 s and its fade), then the toast alone.
    double waited = 0;
    // Moves in steps of 0.1 s so that a toast over the pop-up is caught at any of them. The limit
    // of 5 s ends the loop if the pop-up never goes.
    while (!logintest::errorPopupsIn(shown->view()).empty() && waited < 5) {
        EXPECT_FALSE(toast()) << "a toast over the pop-up after " << waited << " s";
        host.advance(0.1);
        waited += 0.1;
    }
    EXPECT_GE(waited, 3.0) << "the pop-up stays its time";
    // A short allowance for the toast to come up after the pop-up has gone.
    host.advance(0.3);
    auto offer = toast();
    ASSERT_TRUE(offer) << "the session's toast follows the pop-up";
    EXPECT_EQ(offer->promptText(), "W2R: Failed to login as tester@example.org.");
    EXPECT_EQ(offer->hintText(), "Tap here to try again.");

    // Tapping the toast takes it away and returns to the form. The exact list of logins at the end
    // shows that the tap itself sent nothing.
    ASSERT_TRUE(host.tap(offer));
    host.advance(1.0);
    EXPECT_EQ(form(), shown) << "the form stays";
    EXPECT_EQ(view->loginTextField()->text(), "tester@example.org");
    EXPECT_EQ(view->passwordTextField()->text(), "wrong");
    EXPECT_FALSE(toast());

    // Replaces the password alone, so the second login also proves that the email typed earlier is
    // still in use.
    view->passwordTextField()->setText("right");
    ASSERT_TRUE(host.tap(view->loginButton()));
    ASSERT_TRUE(waitFor([&] { return !windows->isWindowDisplayed(); }));
    std::vector<std::string> sent;
    for (const auto& request : service.requests(Endpoint::Login))
        sent.push_back(request.header("Authorization").value_or(""));
    EXPECT_THAT(sent, ElementsAre("Basic " + QRNBASE64Coder::encodeString("tester@example.org:wrong"),
                                  "Basic " + QRNBASE64Coder::encodeString("tester@example.org:right")));
}

// A login that succeeds while the failed one's toast is up takes the toast away at once: nothing
// of it slides over what comes next.
TEST_F(QRNWrongPasswordOnScreenTest, ALaterSuccessDropsTheFailedLoginsToast) {
    std::shared_ptr<QRNCredentialsLoginViewController> shown;
    ASSERT_NO_FATAL_FAILURE(logInWithAWrongPassword(shown));
    auto view = shown->loginView();
    ASSERT_TRUE(waitFor([&] { return !logintest::errorPopupsIn(shown->view()).empty(); }));
    // At most 60 steps of 0.1 s, that is 6 s, which covers the pop-up's 3 s and its fade. The loop
    // stops as soon as the toast is up, leaving most of its display time for the next login.
    for (int step = 0; step < 60 && !toast(); ++step) host.advance(0.1);
    ASSERT_TRUE(toast()) << "the toast follows the pop-up";
    view->passwordTextField()->setText("right");
    ASSERT_TRUE(host.tap(view->loginButton()));
    const double tapped = base::Clock::now();
    ASSERT_TRUE(waitFor([&] { return !windows->isWindowDisplayed(); }));
    // Guards the last check. Had the window taken longer to close than a toast is displayed, the
    // toast would have ended by itself and its absence would prove nothing.
    ASSERT_LT(base::Clock::now() - tapped, QRNToastController::ToastDisplayTime)
        << "the form went sooner than the toast would have by itself";
    EXPECT_FALSE(toast()) << "the failed login's toast over what comes next";
}

}  // namespace
