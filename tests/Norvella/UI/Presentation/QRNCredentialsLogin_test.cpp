// The credentials login form: its checks before an attempt, the outcome it hears as the login
// delegate, the passcode-recovery exchange, the view factory and the edition's layout.

#include "Norvella/Model/QRNLoginDescriptor.h"
#include "Norvella/Services/Connectivity/QRNConnectivityManager.h"
#include "Norvella/Services/Network/QRNAttachmentUploader.h"
#include "Norvella/Services/Network/QRNErrorNames.h"
#include "Norvella/Services/Network/QRNMAPIRequest.h"
#include "Norvella/Services/Network/QRNResetPasscodeService.h"
#include "Norvella/Services/Screens/QRNLoginViewControllerDelegate.h"
#include "Norvella/Services/Session/QRNBaseSessionHandler.h"
#include "Norvella/Services/Session/QRNOldSession.h"
#include "Norvella/UI/Presentation/CredentialsLogin/QRNCredentialsLoginViewController.h"
#include "Norvella/UI/Presentation/CredentialsLogin/QRNCredentialsLoginViewFactory.h"
#include "Norvella/UI/Presentation/CredentialsLogin/QRNZEVPasswordLoginViewLayout.h"
#include "Norvella/UI/Presentation/PasscodeLogin/QRNForgotPasscodeViewController.h"
#include "Norvella/UI/Presentation/PasscodeLogin/QRNPasscodeLoginView.h"
#include "Norvella/UI/Presentation/QRNActivityIndicatorView.h"
#include "Norvella/Utility/Categories/NSError+QRNAdditions.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/UIKit/Application.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/Norvella/UI/Presentation/LoginScreensTestSupport.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"
#include "tests/peers/MainLoop.h"
#include "tests/support/TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace qrn;
using logintest::PopupShown;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Stands in as the session handler that the delegate callbacks take by reference. It adds nothing
// to its base, as these tests look at the form and not at the handler.
class QuietSessionHandler : public QRNSilentSessionHandler {};

// A passcode-reset service that answers when the test says so.
class ControlledResetService : public QRNResetPasscodeService {
public:
    // The base gets a null argument, which is enough here because the one request method the form
    // calls is overridden below.
    ControlledResetService() : QRNResetPasscodeService(nullptr) {}
    // Keeps the completion instead of calling it, so a test can look at the screen while the
    // request is still open and then answer with pending(true) or pending(false). A missing
    // address is recorded as "(null)", which keeps it apart from an empty one.
    void requestResetPasscodeForEmail(const std::optional<std::string>& email, Completion completion) override {
        emails.push_back(email.value_or("(null)"));
        pending = std::move(completion);
    }
    std::vector<std::string> emails;
    // Holds the latest completion; a second request replaces the first. It is set by a request, so
    // a test has to make one before it answers.
    Completion pending;
};

// Fixture for the form as the window manager shows it. The settings, injector, module and clock
// are inherited; the members below are the screen under test and what it reports to.
class QRNCredentialsLoginTest : public logintest::LoginScreensTest {
protected:
    // May be called several times in one test: each call makes a new module, screen and view,
    // while the delegate and the settings live on. So settings and the descriptor have to be
    // changed before build(), and anything on the module, such as reachability or welcome
    // messages, after it.
    void build(bool rovik = false) {
        settings->setWithRovik(rovik);
        use(std::make_shared<logintest::LoginScreensModule>(settings));
        screen = injector->getObject<QRNCredentialsLoginViewController>();
        ASSERT_TRUE(screen);
        screen->delegate = delegate;
        // Handed over before the screen is shown, because the fields are expected to hold the
        // stored login as soon as build() returns.
        screen->loginDescriptor = descriptor;
        module->windowManager->showControllerWithJumpInAnimation(screen);
        // Fetched after showing. Tests hold this pointer, so after another build() they work on
        // the new view.
        view = screen->loginView();
        ASSERT_TRUE(view);
    }
    void type(const std::string& email, const std::string& password) {
        view->loginTextField()->setText(email);
        view->passwordTextField()->setText(password);
    }
    // Goes through the button's control event and not a direct call on the screen, so the wiring
    // between button and screen is tested as well.
    void tapLogIn() { view->loginButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside); }
    // The indicator object exists whether or not it is showing; having a superview is what counts
    // as shown. That superview need not be this screen's view: the passcode exchange puts it over
    // the forgot-passcode screen.
    bool overlayShown() const { return screen->activityIndicator->superview() != nullptr; }
    // Looks in this screen's own view. Banners on the forgot-passcode screen have to be sought in
    // that screen's view.
    std::vector<PopupShown> popups() const { return logintest::errorPopupsIn(screen->view()); }
    std::vector<std::string>& windowCalls() { return module->windowManager->calls; }

    // One recorder for the whole test, so its attempts pile up over repeated builds unless they
    // are cleared.
    std::shared_ptr<logintest::RecordingLoginDelegate> delegate = std::make_shared<logintest::RecordingLoginDelegate>();
    // Null unless a test sets it before build(), which stands for no stored login.
    std::shared_ptr<QRNLoginDescriptor> descriptor;
    std::shared_ptr<QRNCredentialsLoginViewController> screen;
    std::shared_ptr<QRNBaseCredentialsView> view;
    QuietSessionHandler handler;
};

// The checks run in the order e-mail, password, network, and the first that fails ends the attempt
// with one banner. The first row has both fields empty and still expects the e-mail message alone.
TEST_F(QRNCredentialsLoginTest, TheFieldsAndTheNetworkAreCheckedInOrderBeforeAnAttempt) {
    struct Case {
        const char* label;
        std::string email, password;
        sys::NetworkStatus network;
        bool connectionRequired;
        std::optional<PopupShown> popup;
        double popupSeconds;
        const char* focused;  // "email", "password" or ""
        // Each attempt is recorded as login, " / ", password. The last row's login " tester " and
        // password " " therefore give " tester  /  ", which shows that neither text was trimmed.
        std::vector<std::string> attempts;
    } cases[] = {
        {"both empty: only the e-mail",
         "",
         "",
         sys::ReachableViaWiFi,
         false,
         PopupShown{"Credentials needed", "Please provide your e-mail address"},
         1.0,
         "email",
         {}},
        {"no password",
         "tester@example.org",
         "",
         sys::ReachableViaWiFi,
         false,
         PopupShown{"Credentials needed", "Please provide your password/passcode"},
         1.0,
         "password",
         {}},
        {"offline",
         "tester@example.org",
         "secret",
         sys::NotReachable,
         false,
         PopupShown{"Login Failed:", "No connection available."},
         3.0,
         "",
         {}},
        {"a connection must first be made",
         "tester@example.org",
         "secret",
         sys::ReachableViaWWAN,
         true,
         PopupShown{"Login Failed:", "No connection available."},
         3.0,
         "",
         {}},
        {"a blank counts as a password, texts go unchanged",
         " tester ",
         " ",
         sys::ReachableViaWWAN,
         false,
         std::nullopt,
         0,
         "",
         {" tester  /  "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh screen for each row, so no banner, focus or overlay is carried over from the row
        // before.
        build();
        module->reachability->setStatus(c.network);
        // Set apart from the status: a mobile network that is reachable but still needs a
        // connection to be made is treated like no network, as the fourth row expects.
        module->reachability->setConnectionRequired(c.connectionRequired);
        type(c.email, c.password);
        tapLogIn();
        if (c.popup) {
            // ElementsAre with one element also rules out a second banner, such as one for the
            // password next to the one for the e-mail.
            EXPECT_THAT(popups(), ElementsAre(*c.popup));
        } else {
            EXPECT_THAT(popups(), IsEmpty());
        }
        // A missing text moves the focus to its field. The network banner leaves both fields
        // without focus, hence the empty string in those rows.
        EXPECT_EQ(view->loginTextField()->isFirstResponder(), std::string(c.focused) == "email");
        EXPECT_EQ(view->passwordTextField()->isFirstResponder(), std::string(c.focused) == "password");
        EXPECT_EQ(delegate->attempts, c.attempts);
        // The overlay and the attempt go together: a failed check must not leave the form covered,
        // and a started attempt must cover it.
        EXPECT_EQ(overlayShown(), !c.attempts.empty());
        if (!c.attempts.empty()) {
            EXPECT_EQ(screen->activityIndicator->loadingText(), "Logging in...");
        }
        if (c.popup) {
            // Up for its time, then faded out.
            clock.advance(c.popupSeconds - 0.05);
            // Checked 0.05 seconds before the time is up: at 0.95 for a missing text and at 2.95
            // for the network.
            EXPECT_EQ(popups().size(), 1u);
            // Brings the clock to 0.25 seconds past the banner's time, so 1.25 or 3.25 in all,
            // which leaves room for the fade-out.
            clock.advance(0.3);
            EXPECT_THAT(popups(), IsEmpty());
        }
        // The recorder outlives build(), so without this an attempt of one row would be counted in
        // the next.
        delegate->attempts.clear();
    }
}

// The return key on the login field passes the focus on; on the password field it drops the focus
// and starts the attempt, just as the button would.
TEST_F(QRNCredentialsLoginTest, AStoredLoginFillsTheFieldsAndReturnKeysWalkTheForm) {
    // Has to come before build(), which hands the descriptor to the screen.
    descriptor = std::make_shared<QRNLoginDescriptor>("stored@example.org", "kept");
    build();
    EXPECT_EQ(view->loginTextField()->text(), "stored@example.org");
    EXPECT_EQ(view->passwordTextField()->text(), "kept");
    EXPECT_TRUE(view->passwordTextField()->isSecureTextEntry());
    EXPECT_TRUE(screen->textFieldShouldReturn(*view->loginTextField()));
    EXPECT_TRUE(view->passwordTextField()->isFirstResponder());
    EXPECT_TRUE(screen->textFieldShouldReturn(*view->passwordTextField()));
    EXPECT_FALSE(view->passwordTextField()->isFirstResponder());
    // One entry, so the return on the login field started no attempt of its own. The texts are the
    // stored ones, since nothing was typed.
    EXPECT_THAT(delegate->attempts, ElementsAre("stored@example.org / kept"));
}

TEST_F(QRNCredentialsLoginTest, WithoutAStoredLoginTheFieldsStartEmpty) {
    build();
    EXPECT_EQ(view->loginTextField()->text(), "");
    EXPECT_EQ(view->passwordTextField()->text(), "");
    // Its buttons are found by the words on them.
    EXPECT_EQ(view->loginButton()->accessibilityLabel(), view->loginButton()->titleForState(ui::ControlStateNormal));
    // The base view type has no anonymous button, so the view is asked for the interface that has
    // it. With the default build() the theme names a view that offers it.
    auto anonymous = std::dynamic_pointer_cast<QRNViewWithAnonymousLogging>(view);
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->anonymousLoginButton()->accessibilityLabel(),
              anonymous->anonymousLoginButton()->titleForState(ui::ControlStateNormal));
}

// Fields are empty and the network is down, either of which would stop a login with credentials,
// yet the anonymous attempt starts.
TEST_F(QRNCredentialsLoginTest, TheAnonymousLoginLooksAtNeitherFieldsNorNetwork) {
    build();
    // Set after build(), because build() replaces the module that holds the reachability object.
    module->reachability->setStatus(sys::NotReachable);
    auto anonymous = std::dynamic_pointer_cast<QRNViewWithAnonymousLogging>(view);
    ASSERT_TRUE(anonymous);
    anonymous->anonymousLoginButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_THAT(delegate->attempts, ElementsAre("anonymous"));
    // The attempt is under way like one with credentials, so the same overlay covers the form.
    EXPECT_TRUE(overlayShown());
    EXPECT_THAT(popups(), IsEmpty());
}

// Feeds one error after another into the delegate callback and checks three things: the text
// shown, the key left on the banner for accessibility, and that the form keeps its texts and its
// window.
TEST_F(QRNCredentialsLoginTest, EachErrorKeyShowsItsTextAndTheFormStays) {
    struct Case {
        base::ErrorPtr error;
        const char* text;
        // The error's key as the banner's accessibility label. A key without a text of its own,
        // like SERVER_ON_FIRE, is still passed on while the banner shows the general text; an
        // error from another domain has no key and leaves the label unset.
        std::optional<std::string> label;
    } cases[] = {
        {norvellaErrorWithMessage("APPLICATION_INACTIVE"), "Account Inactive. Please contact your IT Helpdesk.",
         "APPLICATION_INACTIVE"},
        {norvellaErrorWithMessage("BAD_ENVIRONMENT"), "Device not recognized. Please contact your IT Helpdesk.",
         "BAD_ENVIRONMENT"},
        {norvellaErrorWithMessage("TOO_MANY_DEVICES"),
         "Number of allowed devices exceeded. Please contact your Product Manager.", "TOO_MANY_DEVICES"},
        {norvellaErrorWithMessage("BAD_CREDENTIALS"), "Check credentials and retry.", "BAD_CREDENTIALS"},
        {norvellaErrorWithMessage("BAD_APPLICATION"), "Application unavailable, please contact your Product Manager.",
         "BAD_APPLICATION"},
        {norvellaErrorWithMessage("NO_CONNECTION"), "No connection available.", "NO_CONNECTION"},
        {norvellaErrorWithMessage("SERVER_ON_FIRE"), "Something went wrong. Please try again later", "SERVER_ON_FIRE"},
        // Not one of the SDK's errors: no key of ours, still a message.
        {std::make_shared<base::Error>("org.example.elsewhere", 7), "Something went wrong. Please try again later",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Gives each error a new screen and a new list of window calls, so the counts below start
        // from nothing.
        build();
        type("tester@example.org", "wrong");
        tapLogIn();
        // The overlay has to be up before the failure arrives; otherwise finding it gone
        // afterwards would prove nothing.
        ASSERT_TRUE(overlayShown());
        // Called directly, as the session handler would report the outcome; the recording delegate
        // only notes the attempt and does not answer it.
        screen->didFailToLoginWithError(handler, c.error);
        EXPECT_FALSE(overlayShown());
        EXPECT_THAT(popups(), ElementsAre(PopupShown{"Login Failed:", c.text}));
        auto shown = logintest::errorPopupViewsIn(screen->view());
        // Fatal, because the next line takes the first element.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->accessibilityLabel(), c.label);
        // Both texts must survive the failure, so that the user can correct one without typing the
        // other again.
        EXPECT_EQ(view->loginTextField()->text(), "tester@example.org");
        EXPECT_EQ(view->passwordTextField()->text(), "wrong");
        // The jump in from build() is the one window call: a failure must not dismiss the window.
        EXPECT_THAT(windowCalls(), ElementsAre("jump in QRNCredentialsLoginViewController"));
    }
}

// Tapping with empty fields brings up the e-mail banner. Editing is then begun in the password
// field, so a field other than the one at fault takes it away too.
TEST_F(QRNCredentialsLoginTest, EditingAFieldTakesTheBannerAway) {
    build();
    tapLogIn();
    // The view itself is held here, so its superview can still be asked for after it has been
    // taken out.
    auto shown = logintest::errorPopupViewsIn(screen->view());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(screen->textFieldShouldBeginEditing(*view->passwordTextField()));
    // Well short of the banner's own time of one second, so its going is due to the editing and
    // not to its timer.
    clock.advance(0.25);
    EXPECT_FALSE(shown[0]->superview()) << "faded out";
}

// The tutorial is shown when BETA is on and a message is due. Either one alone closes the window
// straight away, as the first two rows show.
TEST_F(QRNCredentialsLoginTest, SuccessClosesTheWindowUnlessTheTutorialIsDue) {
    struct Case {
        const char* label;
        bool beta, due;
        std::vector<std::string> calls;
        bool tutorial;
    } cases[] = {
        {"BETA off", false, true, {"jump in QRNCredentialsLoginViewController", "dismiss"}, false},
        {"message already shown", true, false, {"jump in QRNCredentialsLoginViewController", "dismiss"}, false},
        {"BETA on and a new message", true, true, {"jump in QRNCredentialsLoginViewController"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Before build(), since the new module is made from these settings.
        settings->setBetaEnabled(c.beta);
        build();
        // After build(), since the message source belongs to the module that build() has just
        // made.
        module->welcomeMessages->due = c.due;
        type("tester@example.org", "secret");
        tapLogIn();
        screen->sessionHandlerDidLoginSuccessfully(handler);
        EXPECT_FALSE(overlayShown());
        // When the tutorial comes up there is no "dismiss" yet: the window has to stay, as the
        // tutorial is a child of the login screen.
        EXPECT_EQ(windowCalls(), c.calls);
        auto children = screen->childViewControllers();
        ASSERT_EQ(children.size(), c.tutorial ? 1u : 0u);
        // The message is marked as shown once, and just when the tutorial appears; if it were
        // marked in the other cases the user would never see it.
        EXPECT_EQ(module->welcomeMessages->marked, c.tutorial ? 1 : 0);
        if (c.tutorial) {
            auto tutorial = std::dynamic_pointer_cast<QRNTutorialViewController>(children.front());
            ASSERT_TRUE(tutorial);
            // The delegate is a weak reference, hence lock(). The screen is cast to the same
            // interface so that like pointers are compared.
            EXPECT_EQ(tutorial->tutorialDelegate.lock(),
                      std::dynamic_pointer_cast<QRNTutorialViewControllerDelegate>(screen));
            // Closing the tutorial goes back through the delegate to the login screen, which now
            // does the dismiss it had put off.
            tutorial->closeButtonPressed(*view->loginButton());
            EXPECT_EQ(windowCalls().back(), "dismiss");
        }
    }
}

// The mode is passed through the settings in build(). When it is on, the view named by the theme
// has no anonymous button, so the cast to that interface must give null.
TEST_F(QRNCredentialsLoginTest, TheThemeNamesTheViewByTestingServiceMode) {
    for (bool rovik : {false, true}) {
        build(rovik);
        // Class names are compared as strings because the theme names its view by string; the odd
        // spelling is part of the name and has to match.
        EXPECT_EQ(view->className(), rovik ? "QRNPasswordLoginView" : "QRNPasswordAndAnonymusLoginView");
        EXPECT_EQ(std::dynamic_pointer_cast<QRNViewWithAnonymousLogging>(view) != nullptr, !rovik);
        EXPECT_EQ(view->passwordTextField()->keyboardType(), ui::KeyboardType::ASCIICapable);
        EXPECT_EQ(view->accessibilityLabel(), "Credentials Login View");
    }
}

// Names a view class that does exist but is not a login view, so the failure comes from the check
// on its interfaces and not from an unknown name.
class NotALoginViewTheme : public QRNZEVTheme {
public:
    std::string loginViewClass() const override { return "QRNLabelWithSeparatorsView"; }
};

// The factory is called directly with the odd theme. It has to refuse the view by throwing and not
// hand back something the screen cannot use.
TEST_F(QRNCredentialsLoginTest, AThemeNamingAnotherViewStopsTheSetUp) {
    build();
    auto odd = std::make_shared<NotALoginViewTheme>();
    try {
        QRNCredentialsLoginViewFactory().createLoginViewForCurrentTheme(odd);
        FAIL() << "no exception";
    } catch (const base::Exception& e) {
        EXPECT_EQ(e.name(), "NSInternalInconsistencyException");
        // The reason is checked at its start and its end; the part between them, which describes
        // the theme, is left open.
        EXPECT_THAT(e.reason(),
                    ::testing::StartsWith("Login view class: QRNLabelWithSeparatorsView provided by theme: "));
        EXPECT_THAT(e.reason(),
                    ::testing::EndsWith("does not conforms to the protocols: QRNViewWithLayout, QRNViewWithLogging, "
                                        "QRNKeyboardManaging"));
        // Where the assertion failed, as the platform's handler is told.
        EXPECT_EQ(base::stringFor(e.userInfo(), "file"),
                  "Norvella/UI/Login/Credentials/View/QRNCredentialsLoginViewFactory");
        // File, line and method are expected as fixed values, and the path is not the one the
        // header is included from. Moving lines in the factory must therefore not alter them.
        EXPECT_EQ(base::integerFor(e.userInfo(), "line"), 27);
        EXPECT_EQ(base::stringFor(e.userInfo(), "method"), "createLoginViewForCurrentTheme:");
        EXPECT_THAT(base::stringFor(e.userInfo(), "object").value_or(""),
                    ::testing::HasSubstr("QRNCredentialsLoginViewFactory"));
    }
}

// Walks one forgot-passcode screen through four ends: an address refused on the spot, a refusal by
// the service, a success, and no service at all. The login screen acts as its delegate throughout
// and owns the overlay.
TEST_F(QRNCredentialsLoginTest, ThePasscodeExchangeEndsInAToastOrAnErrorAndNeverUnderTheOverlay) {
    build();
    auto reset = std::make_shared<ControlledResetService>();
    // Replaces whatever service the screen was given, so that the moment of the answer lies in the
    // test's hands.
    screen->resetPasscodeService = reset;
    auto forgot = injector->getObject<QRNForgotPasscodeViewController>();
    ASSERT_TRUE(forgot);
    // Shows that the injector filled in the dependency; a screen made without the injector would
    // lack it.
    EXPECT_TRUE(forgot->windowManager);
    screen->presentViewController(forgot, false, nullptr);
    forgot->delegate = std::dynamic_pointer_cast<QRNForgotPasscodeViewControllerDelegate>(screen);

    // An empty address never reaches the service.
    const PopupShown invalid{"Invalid email address", "Please provide a valid email address"};
    // A lambda, because the list has to be read afresh after each step.
    auto forgotPopups = [&] { return logintest::errorPopupsIn(forgot->view()); };
    forgot->requestPasscodeButtonPressed();
    EXPECT_THAT(forgotPopups(), ElementsAre(invalid));
    // The forgot-passcode screen turned the empty text down by itself, so no request was recorded
    // and no answer is owed.
    EXPECT_THAT(reset->emails, IsEmpty());
    // One second for the banner and 0.25 for its fade, so the next banner found must be a new one.
    clock.advance(1.25);
    EXPECT_THAT(forgotPopups(), IsEmpty()) << "up for a second";

    forgot->forgotPasscodeView()->emailTextField()->textField()->setText("tester@example.org");
    forgot->requestPasscodeButtonPressed();
    EXPECT_THAT(reset->emails, ElementsAre("tester@example.org"));
    // The overlay belongs to the login screen but is put over the presented one, as it would be
    // hidden behind it otherwise.
    EXPECT_EQ(screen->activityIndicator->superview(), forgot->view());
    EXPECT_EQ(screen->activityIndicator->loadingText(), "Sending request");
    // The service's refusal gives the same banner as an empty address and leaves the screen
    // presented, so the user can change the text and ask again.
    reset->pending(false);
    EXPECT_FALSE(overlayShown());
    EXPECT_THAT(forgotPopups(), ElementsAre(invalid));
    EXPECT_EQ(screen->presentedViewController(), forgot);

    // The text is still in the field, so this sends the same address again and a new completion
    // replaces the used one.
    forgot->requestPasscodeButtonPressed();
    reset->pending(true);
    EXPECT_FALSE(overlayShown());
    // Moves the virtual clock past the dismissal's animation; the line after it also runs the main
    // loop until the presented screen is really gone.
    clock.advance(1.0);
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return !screen->presentedViewController(); }));
    // The toast comes from the module's toast service and not from the dismissed screen, so it can
    // still be seen after that screen has left.
    ASSERT_TRUE(module->toasts->visibleToast());
    EXPECT_EQ(module->toasts->visibleToast()->promptText(), "A new passcode was sent to your email");

    // No service at all: the overlay goes and the error shows.
    screen->resetPasscodeService = nullptr;
    // Clears away the banner left by the refusal, so that the one expected at the end can come
    // only from the missing service.
    clock.advance(1.25);
    ASSERT_THAT(forgotPopups(), IsEmpty());
    // Called on the delegate method directly, as the forgot-passcode screen is no longer
    // presented. With no service to wait for, the result must be there on return, without the main
    // loop.
    screen->requestToResetPasscodeForEmail(*forgot, "tester@example.org");
    EXPECT_FALSE(overlayShown());
    EXPECT_THAT(forgotPopups(), ElementsAre(invalid));
}

// Here the service is a real one whose endpoint provider is null, so it knows no address to send
// to. The request has to fail through its completion, or the overlay would stay up for good.
TEST_F(QRNCredentialsLoginTest, ARealResetServiceWithoutAnAddressLeavesNoOverlay) {
    build();
    screen->resetPasscodeService =
        injector->getObject<QRNResetPasscodeService>(std::shared_ptr<QRNEndpointProviding>());
    ASSERT_TRUE(screen->resetPasscodeService);
    // The same missing address makes the screen hide its recovery button.
    EXPECT_TRUE(screen->shouldHidePasscodeRecoveryButton());
    auto forgot = injector->getObject<QRNForgotPasscodeViewController>();
    // Asking for the view loads it. This screen is never presented, so nothing else would have
    // loaded it before the overlay and banner need it.
    forgot->view();
    screen->requestToResetPasscodeForEmail(*forgot, "tester@example.org");
    // The answer may arrive later than the call, so the main loop is run until the banner is there
    // before the overlay is checked.
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return logintest::errorPopupsIn(forgot->view()).size() == 1; }));
    EXPECT_FALSE(overlayShown());
    EXPECT_THAT(logintest::errorPopupsIn(forgot->view()),
                ElementsAre(PopupShown{"Invalid email address", "Please provide a valid email address"}));
}

// The edition's layout, on the view the theme names.
class QRNZEVPasswordLoginLayoutTest : public QRNCredentialsLoginTest {
protected:
    // Lays the view out at that size with that keyboard offset.
    void layOut(double width, double height, double keyboard = 0) {
        // The keyboard space is set back to 0 and laid out first, so a new offset is worked out
        // from the resting positions and not from those an earlier call left.
        view->setFrame({0, 0, width, height});
        view->makeSpaceForKeyboardWithHeight(0);
        view->layoutIfNeeded();
        if (keyboard > 0) {
            view->makeSpaceForKeyboardWithHeight(keyboard);
            view->layoutIfNeeded();
        }
    }
    // Gives access to the logo, which the base view type lacks. It works in both modes, as the
    // view with the anonymous button is a password login view too.
    std::shared_ptr<QRNPasswordLoginView> loginView() const {
        return std::dynamic_pointer_cast<QRNPasswordLoginView>(view);
    }
};

// The margin is the larger of 17 and half of what is left beside 400 points. At 434 both give 17,
// at 436 the second gives (436 - 400) / 2 = 18, and at 1024 it gives 312.
TEST_F(QRNZEVPasswordLoginLayoutTest, TheColumnIsAtMost400PointsWideAndAtLeast17FromEachSide) {
    build();
    struct Case {
        double width, margin;
    } cases[] = {{320, 17}, {434, 17}, {436, 18}, {600, 100}, {1024, 312}};
    for (const auto& c : cases) {
        layOut(c.width, 700);
        auto box = view->credentialsView()->frame();
        EXPECT_EQ(box.origin.x, c.margin) << c.width;
        EXPECT_EQ(box.size.width, c.width - 2 * c.margin) << c.width;
        // Two rows of 45 points and one point over, whatever the width.
        EXPECT_EQ(box.size.height, 91) << c.width;
        EXPECT_EQ(view->loginButton()->frame(), gfx::Rect(c.margin, box.maxY() + 12, c.width - 2 * c.margin, 40));
    }
    EXPECT_EQ(view->credentialsView()->loginRowView()->frame().size.height, 45);
}

// Reads the column from the top down at 320 by 568. Each check is against the part above it, so
// the first one to fail shows where the stack went wrong.
TEST_F(QRNZEVPasswordLoginLayoutTest, PortraitStacksBarLogoVersionFormAndFooter) {
    build();
    layOut(320, 568);
    auto layout = std::dynamic_pointer_cast<QRNZEVPasswordLoginViewLayout>(view->layout());
    ASSERT_TRUE(layout);
    auto& logo = *loginView()->logoImageView();
    EXPECT_EQ(layout->topSeparator()->frame(), gfx::Rect(0, 0, 320, 7));
    EXPECT_EQ(logo.alpha(), 1);
    EXPECT_EQ(logo.frame().origin.x, 17);
    // The same 27 points lie above and below the version text while no keyboard is up; with a
    // keyboard the gap shrinks to 10.
    EXPECT_EQ(view->versionLabel()->frame().minY(), logo.frame().maxY() + 27);
    EXPECT_EQ(view->versionLabel()->textAlignment(), gfx::TextAlignment::Left);
    EXPECT_EQ(view->credentialsView()->frame().minY(), view->versionLabel()->frame().maxY() + 27);
    auto anonymous = std::dynamic_pointer_cast<QRNPasswordAndAnonymusLoginView>(view);
    auto divider = anonymous->labelWithSeparators()->frame();
    EXPECT_EQ(divider.minY(), view->loginButton()->frame().maxY() + 12);
    // The divider needs a real height here, because landscape folds it to 0 and the gap checks
    // around it would pass even then.
    EXPECT_GT(divider.size.height, 0);
    EXPECT_EQ(anonymous->anonymousLoginButton()->frame().minY(), divider.maxY() + 12);
    auto footer = layout->footerLabel()->frame();
    EXPECT_EQ(footer.maxY(), 568 - 10);
    // The form grows down and the footer is fixed to the bottom, so this is where the two could
    // meet on a small screen.
    EXPECT_LE(anonymous->anonymousLoginButton()->frame().maxY(), footer.minY());
}

// The header fades out when the offset leaves ten points or less of the gap above the logo. The
// limit itself counts as too little.
TEST_F(QRNZEVPasswordLoginLayoutTest, TheHeaderGoesWhenTheKeyboardLeavesItTenPointsOrLess) {
    build();
    layOut(320, 568);
    auto& logo = *loginView()->logoImageView();
    double G = logo.frame().minY() - 7;  // the gap above the logo, no keyboard
    // Keeps the first case's offset, the gap less 11, above zero, so that it tests a form that has
    // really moved.
    ASSERT_GT(G, 11);
    // The offset follows the keyboard past the button's bottom edge plus 10.
    double room = 568 - (view->loginButton()->frame().maxY() + 10);
    // A keyboard as high as the room leaves the offset at 0, and each further point adds one. The
    // three cases leave 11, 10 and -30 points above the logo: shown, hidden, hidden.
    struct Case {
        double offset;
        bool shown;
    } cases[] = {{G - 11, true}, {G - 10, false}, {G + 30, false}};
    for (const auto& c : cases) {
        layOut(320, 568, room + c.offset);
        // Fatal, since the expectations below make sense only if the keyboard height gave just the
        // offset meant.
        ASSERT_EQ(view->keyboardOffset(), c.offset);
        EXPECT_EQ(logo.alpha(), c.shown ? 1 : 0) << c.offset;
        EXPECT_EQ(view->versionLabel()->alpha(), c.shown ? 1 : 0) << c.offset;
        double g = 10;  // the keyboard is up
        if (c.shown) {
            EXPECT_EQ(view->versionLabel()->frame().minY(), logo.frame().maxY() + g);
        } else {
            EXPECT_EQ(logo.frame().size.height, 0);
            // With the header folded away the form starts 20 points from the top, two gaps of 10,
            // and does not keep a hole where logo and version were.
            EXPECT_EQ(view->credentialsView()->frame().minY(), 2 * g);
        }
    }
}

// Reporting the same keyboard height again must give the same offset. An update that added to the
// stored value would push the form further up with each turn.
TEST_F(QRNZEVPasswordLoginLayoutTest, ARotationWithTheKeyboardUpDoesNotGrowTheOffset) {
    build();
    layOut(320, 568, 300);
    double offset = view->keyboardOffset();
    for (int turn = 0; turn < 3; ++turn) view->updateSpaceForKeyboardWithHeight(300);
    EXPECT_EQ(view->keyboardOffset(), offset);
}

// The divider loses its height as well as its alpha, so the anonymous button moves up to 12 points
// below the login button instead of keeping the gaps on both sides of an unseen line.
TEST_F(QRNZEVPasswordLoginLayoutTest, LandscapeCollapsesTheDividerAndPutsTheVersionBesideTheLogo) {
    build();
    layOut(568, 320);
    auto anonymous = std::dynamic_pointer_cast<QRNPasswordAndAnonymusLoginView>(view);
    EXPECT_EQ(anonymous->labelWithSeparators()->alpha(), 0);
    EXPECT_EQ(anonymous->labelWithSeparators()->frame().size.height, 0);
    EXPECT_EQ(anonymous->anonymousLoginButton()->frame().minY(), view->loginButton()->frame().maxY() + 12);
    EXPECT_EQ(view->versionLabel()->textAlignment(), gfx::TextAlignment::Right);
    // 84 is the column's margin at this width, (568 - 400) / 2, so the version text ends flush
    // with the form's right edge.
    EXPECT_EQ(view->versionLabel()->frame().maxX(), 568 - 84);
}

// The password-only view of testing-service mode is placed too, without divider and anonymous button;
// a hidden header never takes the form above the top edge (a phone in landscape).
TEST_F(QRNZEVPasswordLoginLayoutTest, ThePasswordOnlyViewGetsEveryFrame) {
    // True asks for testing-service mode, where the view has neither divider nor anonymous button
    // and the layout must do without them.
    build(true);
    for (auto size : {gfx::Size{320, 568}, gfx::Size{568, 320}, gfx::Size{768, 1024}}) {
        layOut(size.width, size.height);
        // Logo and version text only while the header has room, as with the anonymous parts.
        for (const ui::ViewPtr& part : std::vector<ui::ViewPtr>{loginView()->logoImageView(), view->versionLabel(),
                                                                view->credentialsView(), view->loginButton()}) {
            // A faded header part may have no height, so its frame is not judged. The form cannot
            // slip through this way, since its alpha is checked after the loop.
            if (part->alpha() == 0) continue;
            EXPECT_GT(part->frame().size.width, 0) << part->className();
            EXPECT_GT(part->frame().size.height, 0) << part->className();
            // Seven points is the height of the bar at the top edge, so no visible part may reach
            // into it.
            EXPECT_GE(part->frame().minY(), 7) << part->className();
        }
        EXPECT_EQ(view->credentialsView()->alpha(), 1);
        EXPECT_LT(view->loginButton()->frame().maxY(), size.height - 10);
    }
}

// Type 1 is the e-mail row, 0 the password row, and 2 gets neither picture nor placeholder. The
// return keys match the walk through the form: Next on the first row, Done on the last.
TEST(QRNLoginCredentialsParts, RowsOfEachTypeAndTheBoxHeight) {
    // There is no fixture here to provide the edition's strings, so they are set up for the length
    // of this test.
    qrntest::EditionStrings strings;
    auto email = QRNLoginCredentialsRowView::credentialsRowViewWithType(1);
    EXPECT_EQ(email->textField()->keyboardType(), ui::KeyboardType::EmailAddress);
    EXPECT_EQ(email->textField()->returnKeyType(), ui::ReturnKeyType::Next);
    EXPECT_EQ(email->accessibilityLabel(), "Email Field");
    auto password = QRNLoginCredentialsRowView::credentialsRowViewWithType(0);
    EXPECT_TRUE(password->textField()->isSecureTextEntry());
    EXPECT_EQ(password->textField()->returnKeyType(), ui::ReturnKeyType::Done);
    EXPECT_EQ(password->textField()->accessibilityLabel(), "Password Field");
    // For the password the label sits on the text field and not on the row, the other way round
    // from the e-mail row.
    EXPECT_FALSE(password->accessibilityLabel());
    auto plain = QRNLoginCredentialsRowView::credentialsRowViewWithType(2);
    EXPECT_FALSE(plain->image());
    EXPECT_FALSE(plain->textField()->placeholder());
    auto box = QRNLoginCredentialsView::make();
    // The width is handed back unchanged, even 0 or 2000, and the offered height of 10 is ignored:
    // limiting the width is the layout's task, not the box's.
    for (double width : {0.0, 300.0, 2000.0}) EXPECT_EQ(box->sizeThatFits({width, 10}), gfx::Size(width, 91));
}

TEST(QRNLoginCredentialsParts, TheDividerLinesStopFivePointsFromTheLabel) {
    auto divider = QRNLabelWithSeparatorsView::make({0, 0, 300, 20});
    divider->setText("OR");
    divider->layoutIfNeeded();
    auto label = divider->label()->frame();
    // The label's left edge is cut to a whole point before the gap is taken. If it lay at 139.5,
    // the left line would end at 134. The right line starts from the uncut edge.
    EXPECT_EQ(divider->leftSeparator()->frame().maxX() + 5, std::trunc(label.minX()));
    EXPECT_EQ(divider->rightSeparator()->frame().minX(), label.maxX() + 5);
    EXPECT_EQ(divider->leftSeparator()->frame().size.width, divider->rightSeparator()->frame().size.width);
}

}  // namespace

namespace {

// The fractions come in the order top, left, bottom, right; top and bottom are taken of the
// height, left and right of the width. For 320 by 480 that is 38.4, 19.2, 14.4 and 19.2. In the
// second case 0.08 of 320 is 25.6 and gives 26, so the rounding is to the nearest point and not
// down.
TEST(QRNPasscodeLoginLayout, InsetsAreFractionsOfTheViewRoundedToWholePoints) {
    EXPECT_EQ(QRNInsetsForViewSizeFromRelativeInsets({320, 480}, 0.08f, 0.06f, 0.03f, 0.06f),
              gfx::EdgeInsets(38, 19, 14, 19));
    EXPECT_EQ(QRNInsetsForViewSizeFromRelativeInsets({480, 320}, 0.08f, 0.15f, 0.02f, 0.15f),
              gfx::EdgeInsets(26, 72, 6, 72));
}

// Adds nothing to the fixture; it gives the passcode screens a suite name of their own.
class QRNPasscodeScreensTest : public QRNCredentialsLoginTest {};

// The view tested here is made by hand with its layout, apart from the one build() put on the
// screen.
TEST_F(QRNPasscodeScreensTest, TheColumnMovesUpByTheMissingRoomAndTheVersionStaysDown) {
    build();
    auto layout = std::make_shared<QRNPasscodeLoginViewLayout>();
    auto passcode = QRNPasscodeLoginView::make(layout);
    passcode->setFrame({0, 0, 320, 480});
    passcode->layoutIfNeeded();
    // The same 38 points as the top inset worked out above for a view of 320 by 480.
    EXPECT_EQ(passcode->titleLabel()->frame().minY(), 38);
    EXPECT_EQ(passcode->titleLabel()->frame().minX(), 29);
    EXPECT_EQ(passcode->loginButton()->frame().minY(), passcode->credentialsView()->frame().maxY() + 15);
    double versionTop = passcode->versionLabel()->frame().minY();
    // A keyboard of 400 leaves 80 points of the 480, far too few for the column, so it has to
    // move. The version text is not part of that column and keeps its place.
    passcode->makeSpaceForKeyboardWithHeight(400);
    passcode->layoutIfNeeded();
    EXPECT_LT(passcode->titleLabel()->frame().minY(), 38);
    EXPECT_EQ(passcode->versionLabel()->frame().minY(), versionTop);
    // A layout given another view moves nothing.
    auto other = QRNPasswordLoginView::make(std::make_shared<QRNPasscodeLoginViewLayout>());
    // Taken before the frame is set, so a change made by the foreign layout during the pass would
    // show as a difference.
    auto before = other->loginButton()->frame();
    other->setFrame({0, 0, 320, 480});
    other->layoutIfNeeded();
    EXPECT_EQ(other->loginButton()->frame(), before);
}

// At 320 the controls are 288 wide; at 768 the limit of 350 takes over. Their height stays 45 in
// both.
TEST_F(QRNPasscodeScreensTest, TheForgotPasscodeControlsAreAtMost350WideAndTheInfoFadesUnderTheKeyboard) {
    build();
    auto forgot = QRNForgotPasscodeView::make(std::make_shared<QRNForgotPasscodeViewLayout>());
    struct Case {
        double width, control;
    } cases[] = {{320, 288}, {768, 350}};
    for (const auto& c : cases) {
        forgot->setFrame({0, 0, c.width, 568});
        forgot->layoutIfNeeded();
        EXPECT_EQ(forgot->requestPasscodeButton()->frame().size, gfx::Size(c.control, 45)) << c.width;
        EXPECT_EQ(forgot->emailTextField()->frame().size, gfx::Size(c.control, 45)) << c.width;
        EXPECT_EQ(forgot->infoText()->frame().minX(), forgot->requestPasscodeButton()->frame().minX());
    }
    // The loop left the view at 768 by 568, so this checks the wide form before the frame is set
    // back to a high one, where the value is 44.
    EXPECT_EQ(forgot->separatorView()->frame().minY(), 32) << "wider than high";
    forgot->setFrame({0, 0, 320, 568});
    forgot->layoutIfNeeded();
    EXPECT_EQ(forgot->separatorView()->frame().minY(), 44);
    EXPECT_EQ(forgot->infoText()->alpha(), 1);
    forgot->makeSpaceForKeyboardWithHeight(450);
    forgot->layoutIfNeeded();
    EXPECT_EQ(forgot->infoText()->alpha(), 0);
    // The keyboard leaves 568 - 450 = 118 points, so the button has to end at 108 or higher.
    EXPECT_LE(forgot->requestPasscodeButton()->frame().maxY() + 10, 568 - 450);
    forgot->makeSpaceForKeyboardWithHeight(0);
    forgot->layoutIfNeeded();
    // The info text has to come back once the keyboard is gone; the fade is a state of the layout
    // and not a one-way step.
    EXPECT_EQ(forgot->infoText()->alpha(), 1);
}

// Builds the login screen twice with a passcode theme, once with a service that has no endpoints
// and once with one that has. The button follows the address, and a tap on it presents the
// forgot-passcode screen.
TEST_F(QRNPasscodeScreensTest, TheRecoveryButtonShowsOnlyWithAResetAddressAndOpensTheForgotScreen) {
    // View class and layout are overridden together, since the passcode layout moves nothing when
    // it is given another kind of view.
    class PasscodeTheme : public QRNZEVTheme {
    public:
        std::string loginViewClass() const override { return "QRNPasscodeLoginView"; }
        std::shared_ptr<QRNViewLayout> layoutForCredentialsLoginView() const override {
            return std::make_shared<QRNPasscodeLoginViewLayout>();
        }
    };
    // Answers for one endpoint name and gives nullopt for the others, so the service finds its
    // address only if it asks by exactly that name.
    class Endpoints : public base::Object, public QRNEndpointProviding {
    public:
        std::optional<std::string> endpointForName(const std::string& name) const override {
            return name == "regenerate-passcode-url" ? std::optional<std::string>("/device/reset/") : std::nullopt;
        }
    };
    // Set for both rounds, so that the endpoint alone makes the difference between them.
    settings->setServerURL(std::string("https://127.0.0.1:9"));
    for (bool address : {false, true}) {
        SCOPED_TRACE(address);
        use(std::make_shared<logintest::LoginScreensModule>(settings));
        // Has to be in place before the screen is shown, as the current theme names the class of
        // its login view.
        QRNThemeManager::setCurrentTheme(injector->getObject<PasscodeTheme>());
        auto shown = injector->getObject<QRNCredentialsLoginViewController>();
        // Given to the screen before it is shown, because the button's visibility is checked right
        // after the view appears.
        shown->resetPasscodeService = injector->getObject<QRNResetPasscodeService>(
            address ? std::static_pointer_cast<QRNEndpointProviding>(std::make_shared<Endpoints>()) : nullptr);
        module->windowManager->showControllerWithJumpInAnimation(shown);
        auto passcode = std::dynamic_pointer_cast<QRNPasscodeLoginView>(shown->loginView());
        ASSERT_TRUE(passcode);
        EXPECT_EQ(passcode->passcodeRecoveryButton()->isHidden(), !address);
        // The hidden button ends the round without an address; the rest needs one that can be
        // tapped.
        if (!address) continue;
        passcode->passcodeRecoveryButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        auto forgot = std::dynamic_pointer_cast<QRNForgotPasscodeViewController>(shown->presentedViewController());
        ASSERT_TRUE(forgot);
        EXPECT_EQ(forgot->windowManager, module->windowManager) << "made by the object factory";
        // The presented screen must report back to the very login screen that opened it, or its
        // requests would go nowhere.
        EXPECT_EQ(forgot->delegate.lock(), std::dynamic_pointer_cast<QRNForgotPasscodeViewControllerDelegate>(shown));
    }
}

}  // namespace
