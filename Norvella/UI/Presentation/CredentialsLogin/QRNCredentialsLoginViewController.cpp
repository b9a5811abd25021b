/*
 * Runs the login form from the filled-in fields to the closed window. A tap on the login button,
 * or Return in the password field, goes through loginIfPossible; when the checks pass, the overlay
 * goes up and the delegate gets the e-mail and password. The answer comes back through
 * sessionHandlerDidLoginSuccessfully or didFailToLoginWithError, and both take the overlay down
 * first. Passcode recovery is a side path: this screen is the delegate of the recovery screen and
 * shares its one overlay with it. Collaborators may be absent, so they are tested before use, and
 * callbacks on buttons hold the screen weakly.
 */
#include "Norvella/UI/Presentation/CredentialsLogin/QRNCredentialsLoginViewController.h"

#include "Norvella/Model/QRNLoginDescriptor.h"
#include "Norvella/Model/Session/QRNWelcomeMessage.h"
#include "Norvella/Model/Settings/QRNSetting.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Keyboard/QRNKeyboardManager.h"
#include "Norvella/Services/Network/QRNAttachmentUploader.h"
#include "Norvella/Services/Network/QRNErrorMessageProvider.h"
#include "Norvella/Services/Network/QRNErrorNames.h"
#include "Norvella/Services/Network/QRNResetPasscodeService.h"
#include "Norvella/Services/Screens/QRNLoginViewControllerDelegate.h"
#include "Norvella/Services/Session/QRNOldSession.h"
#include "Norvella/UI/Presentation/CredentialsLogin/QRNBaseCredentialsView.h"
#include "Norvella/UI/Presentation/CredentialsLogin/QRNCredentialsLoginViewFactory.h"
#include "Norvella/UI/Presentation/ErrorPopup/QRNErrorPopupView.h"
#include "Norvella/UI/Presentation/PasscodeLogin/QRNForgotPasscodeViewController.h"
#include "Norvella/UI/Presentation/QRNActivityIndicatorView.h"
#include "Norvella/UI/Presentation/QRNBaseViewController.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNToastController.h"
#include "Norvella/UI/Presentation/QRNViewControllerPresenter.h"
#include "Norvella/UI/Presentation/QRNWindowManager.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialViewController.h"
#include "Norvella/UI/Reporting/WelcomeMessage/QRNWelcomeMessageHandler.h"
#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIViewController+QRNAdditions.h"
#include "Norvella/Utility/QRNUtilities+UI.h"
#include "Norvella/UI/Presentation/Screenshots/QRNTakeScreenshotUtil.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Services/Reachability.h"
#include "Platform/UIKit/TextField.h"

namespace qrn {

namespace {

// For popups the tester can act on at once: an empty field, or a passcode request that failed.
constexpr double QRNCredentialsPopupDuration = 1.0;
// For login failures, the missing network included; these stay longer than the field hints.
constexpr double QRNLoginErrorPopupDuration = 3.0;

// Not a member, so it weakens the screen it is handed (a member writes weakAs<Class>()).
template <typename T>
std::function<void(ui::Control&, const ui::Event*)> weakAction(const std::shared_ptr<T>& screen, void (T::*method)()) {
    // The screen owns the view, the view its buttons and a button its action, so a strong capture
    // here would be a cycle that keeps all of them alive. The lock holds the screen for the length
    // of the call; once the screen is gone, a tap does nothing.
    return [weak = std::weak_ptr<T>(screen), method](ui::Control&, const ui::Event*) {
        if (auto strong = weak.lock()) ((*strong).*method)();
    };
}

}  // namespace

// The overlay is made with the screen and not injected, which is why the methods below use it
// without a null check.
QRNCredentialsLoginViewController::QRNCredentialsLoginViewController()
    : activityIndicator(QRNActivityIndicatorView::make()) {}

// The delegate, loginDescriptor and resetPasscodeService are not in this list: whoever makes the
// screen hands them over, and the code below copes when they are absent. The presenter is made in
// awakeFromInjection.
di::Requirements QRNCredentialsLoginViewController::injectionRequires() {
    return di::Requirements::inherit<QRNBaseViewController>({
        di::property("loginViewFactory", &QRNCredentialsLoginViewController::loginViewFactory),
        di::property("keyboardManager", &QRNCredentialsLoginViewController::keyboardManager),
        di::property("toastController", &QRNCredentialsLoginViewController::toastController),
        di::property("factory", &QRNCredentialsLoginViewController::factory),
        di::property("settings", &QRNCredentialsLoginViewController::settings),
        di::property("reachability", &QRNCredentialsLoginViewController::reachability),
        di::property("welcomeMessage", &QRNCredentialsLoginViewController::welcomeMessage),
        di::property("welcomeMessageHandler", &QRNCredentialsLoginViewController::welcomeMessageHandler),
        di::property("screenshotTaker", &QRNCredentialsLoginViewController::screenshotTaker),
    });
}

// The presenter is given this screen as a shared pointer, which a constructor cannot provide yet,
// and the factory has to be injected before. Without a factory there is no presenter, and the
// recovery screen is not presented.
void QRNCredentialsLoginViewController::awakeFromInjection() {
    if (factory) presenter = factory->getObject<QRNDefaultViewControllerPresenter>(sharedAs<ui::ViewController>());
}

// Null when the view is not a QRNBaseCredentialsView, so callers that reach into its fields test
// the result first.
std::shared_ptr<QRNBaseCredentialsView> QRNCredentialsLoginViewController::loginView() {
    return std::dynamic_pointer_cast<QRNBaseCredentialsView>(view());
}

void QRNCredentialsLoginViewController::loadView() {
    // With no injected factory a plain one is made, so the screen still gets a view.
    auto factoryOfViews = loginViewFactory ? loginViewFactory : std::make_shared<QRNCredentialsLoginViewFactory>();
    setView(factoryOfViews->createLoginViewForCurrentTheme(QRNThemeManager::currentTheme()));
}

void QRNCredentialsLoginViewController::viewDidLoad() {
    QRNBaseLoginViewController::viewDidLoad();
    auto view = loginView();
    if (!view) return;
    // Without settings the version part is empty and the text is just the localized prefix.
    auto version = base::format(QRNLocalizedString("App version: %@").c_str(),
                                settings ? settings->fullApplicationVersion() : std::string());
    if (auto theme = QRNThemeManager::currentTheme())
        view->setAppVersionText(theme->attributedStringForApplicationVersion(version));
    // Fills in what the descriptor knows; without a descriptor both fields are given no text.
    setupTextField(view->loginTextField(), loginDescriptor ? loginDescriptor->userEmail() : std::nullopt);
    setupTextField(view->passwordTextField(), loginDescriptor ? loginDescriptor->password() : std::nullopt);
    auto self = sharedAs<QRNCredentialsLoginViewController>();
    view->loginButton()->addTarget(self, weakAction(self, &QRNCredentialsLoginViewController::loginButtonPressed),
                                   ui::ControlEventTouchUpInside);
    // Which buttons exist depends on the view the theme chose, so the view is asked for each
    // optional interface. QRNPasswordAndAnonymusLoginView passes this test, while a plain
    // QRNPasswordLoginView fails it and gets no anonymous action.
    if (auto anonymous = std::dynamic_pointer_cast<QRNViewWithAnonymousLogging>(view))
        anonymous->anonymousLoginButton()->addTarget(
            self, weakAction(self, &QRNCredentialsLoginViewController::anonymusLoginButtonPressed),
            ui::ControlEventTouchUpInside);
    if (auto recovery = std::dynamic_pointer_cast<QRNViewWithPasscodeRecovery>(view)) {
        auto button = recovery->passcodeRecoveryButton();
        // Decided here, once, while the view loads: resetPasscodeService has to be set before that
        // for the button to show.
        button->setHidden(shouldHidePasscodeRecoveryButton());
        button->addTarget(self, weakAction(self, &QRNCredentialsLoginViewController::passcodeRecoveryButtonPressed),
                          ui::ControlEventTouchUpInside);
    }
}

void QRNCredentialsLoginViewController::viewDidAppear(bool animated) {
    QRNBaseLoginViewController::viewDidAppear(animated);
    // On a phone the manager gets the form itself, which is a QRNKeyboardManaging and makes room
    // for the keyboard. On an iPad the form is not handed over.
    if (!QRNDeviceIsIPad() && keyboardManager) keyboardManager->enableOnView(loginView());
}

void QRNCredentialsLoginViewController::viewWillDisappear(bool animated) {
    QRNBaseLoginViewController::viewWillDisappear(animated);
    // Uses the same test as viewDidAppear, so that each enabling there is matched by a disabling
    // here.
    if (!QRNDeviceIsIPad() && keyboardManager) keyboardManager->disable();
}

void QRNCredentialsLoginViewController::setupTextField(const std::shared_ptr<ui::TextField>& field,
                                                       const std::optional<std::string>& text) {
    if (!field) return;
    // As the field's delegate this screen handles the Return key and clears old popups when
    // editing starts. The reference is weak because the screen already owns the field through its
    // view.
    field->setDelegate(weakAs<ui::TextFieldDelegate>());
    field->setText(text);
}

void QRNCredentialsLoginViewController::touchesBegan(const ui::TouchSet& touches, const ui::Event* event) {
    QRNBaseLoginViewController::touchesBegan(touches, event);
    hideKeyboard();
}

void QRNCredentialsLoginViewController::closeKeyboard() {
    auto view = loginView();
    if (!view) return;
    // Either field may have the focus, so both are told to give it up.
    view->loginTextField()->resignFirstResponder();
    view->passwordTextField()->resignFirstResponder();
}

void QRNCredentialsLoginViewController::hideKeyboard() { closeKeyboard(); }

// The steps in the action are ordered. The overlay goes up before the delegate is called, so that
// an answer given during the call finds it there to hide. The view needs no null test, as
// loginIfPossible has already made it before running the action.
void QRNCredentialsLoginViewController::loginButtonPressed() {
    auto weak = weakAs<QRNCredentialsLoginViewController>();
    loginIfPossible([weak] {
        auto self = weak.lock();
        if (!self) return;
        self->activityIndicator->showInView(self->view(), QRNLocalizedString("Logging in..."));
        auto view = self->loginView();
        if (auto delegate = self->delegate.lock())
            delegate->attemptToLoginWithEmail(self, view->loginTextField()->text(), view->passwordTextField()->text());
        self->closeKeyboard();
    });
}

// Skips loginIfPossible: there are no credentials to check, and the network is not tested here
// either. The overlay again goes up before the delegate is called.
void QRNCredentialsLoginViewController::anonymusLoginButtonPressed() {
    activityIndicator->showInView(view(), QRNLocalizedString("Logging in..."));
    if (auto target = delegate.lock())
        target->credentialsLoginViewControllerAttemptToLoginAsAnonymousUser(shared_from_this());
}

void QRNCredentialsLoginViewController::passcodeRecoveryButtonPressed() {
    // Through the factory, so that the screen has its window manager.
    auto screen = factory ? factory->getObject<QRNForgotPasscodeViewController>()
                          : std::make_shared<QRNForgotPasscodeViewController>();
    if (!screen) return;
    // Set before presenting, so that the recovery screen's request reaches
    // requestToResetPasscodeForEmail.
    screen->delegate = weakAs<QRNForgotPasscodeViewControllerDelegate>();
    if (presenter) presenter->presentViewController(screen, true, nullptr);
}

// The first check that fails shows its popup and ends the attempt, so the tester sees one problem
// at a time: e-mail, then password, then network. The fields are tested for being empty and
// nothing more; a single space passes, and judging the credentials is left to the login itself.
void QRNCredentialsLoginViewController::loginIfPossible(const std::function<void()>& action) {
    auto view = loginView();
    if (!view) return;
    auto email = view->loginTextField();
    auto password = view->passwordTextField();
    if (email->text().empty()) {
        // The focus moves before the popup is shown: starting to edit calls
        // textFieldShouldBeginEditing, which hides the popup in this view and would take away one
        // shown earlier.
        email->becomeFirstResponder();
        showCredentialsErrorPopupWithMessage(QRNLocalizedString("Please provide your e-mail address"));
        return;
    }
    if (password->text().empty()) {
        password->becomeFirstResponder();
        showCredentialsErrorPopupWithMessage(QRNLocalizedString("Please provide your password/passcode"));
        return;
    }
    // Comes last, so that an offline tester with an empty field is first told about the field.
    if (shouldShowNoConnectionPopup()) {
        showLoginErrorPopupWithErrorMessage(std::string(QRNErrorNoConnection));
        return;
    }
    if (action) action();
}

// Without a reachability object the network counts as present and the login is tried. A network
// that can be reached but still needs a connection to be set up counts as absent.
bool QRNCredentialsLoginViewController::shouldShowNoConnectionPopup() const {
    if (!reachability) return false;
    if (reachability->currentReachabilityStatus() == sys::NotReachable) return true;
    return reachability->connectionRequired();
}

// Needs all of it: settings with beta enabled, a handler, and the handler's word that this welcome
// message is due. If one is missing, a successful login closes the window instead.
bool QRNCredentialsLoginViewController::shouldShowTutorial() const {
    return settings && settings->betaEnabled() && welcomeMessageHandler &&
           welcomeMessageHandler->shouldPresentMessage(welcomeMessage);
}

// Recovery needs both a service and an address to send the request to.
bool QRNCredentialsLoginViewController::shouldHidePasscodeRecoveryButton() const {
    return !resetPasscodeService || !resetPasscodeService->resetPasscodeStringURL();
}

void QRNCredentialsLoginViewController::showCredentialsErrorPopupWithMessage(const std::string& message) {
    QRNErrorPopupView::showInView(view(), QRNLocalizedString("Credentials needed"), message,
                                  QRNCredentialsPopupDuration);
}

void QRNCredentialsLoginViewController::showLoginErrorPopupWithErrorMessage(const std::optional<std::string>& key) {
    auto text = QRNErrorMessageProvider::loginErrorMessageForKey(key);
    // A key the provider has no text for shows no popup.
    if (!text) return;
    auto popup =
        QRNErrorPopupView::showInView(view(), QRNLocalizedString("Login Failed:"), text, QRNLoginErrorPopupDuration);
    // The label carries the key and not the translated text, so the popup can be found under the
    // same name in any language.
    if (popup) qrn_configureAccessibilityLabel(*popup, key);
    if (auto view = loginView()) view->setNeedsLayout();
}

void QRNCredentialsLoginViewController::sessionHandlerDidLoginSuccessfully(QRNSessionHandling&) {
    // A failed attempt's toast, waiting or shown, no longer holds.
    QRNToastController::dropErrorToasts();
    // The window is closed, or the tutorial shown, after the overlay has gone. The screen may be
    // gone by then too, hence the weak reference.
    auto weak = weakAs<QRNCredentialsLoginViewController>();
    activityIndicator->hideWithCallback([weak] {
        auto self = weak.lock();
        if (!self) return;
        if (self->shouldShowTutorial())
            self->showTutorial();
        else if (self->windowManager)
            self->windowManager->dismissWindow();
    });
}

// Shows the tutorial over this form and leaves the window open; tutorialViewControllerDismissed
// closes it later.
void QRNCredentialsLoginViewController::showTutorial() {
    auto tutorial = factory ? factory->getObject<QRNTutorialViewController>() : nullptr;
    if (!tutorial) return;
    tutorial->tutorialDelegate = weakAs<QRNTutorialViewControllerDelegate>();
    // Taken before the tutorial is shown, so that the tutorial itself is not in the picture.
    tutorial->screenshot = screenshotTaker ? screenshotTaker->screenshotForCurrentSettings() : nullptr;
    qrn_showViewController(*this, tutorial, true);
    // Follows the showing, so a tutorial that could not be made does not count its message as
    // presented.
    if (welcomeMessageHandler) welcomeMessageHandler->markWelcomeMessageAsPresented(welcomeMessage);
}

void QRNCredentialsLoginViewController::didFailToLoginWithError(QRNSessionHandling&, const base::ErrorPtr& error) {
    activityIndicator->hide();
    // The key both picks the text and labels the popup. The form stays open with its fields
    // untouched, ready for another try.
    auto key = qrn_errorMessage(error);
    if (key) {
        showLoginErrorPopupWithErrorMessage(key);
        return;
    }
    // An error the SDK did not make has no key of ours: the tester still learns that it failed.
    QRNErrorPopupView::showInView(view(), QRNLocalizedString("Login Failed:"),
                                  QRNLocalizedString("Something went wrong. Please try again later"),
                                  QRNLoginErrorPopupDuration);
    if (auto view = loginView()) view->setNeedsLayout();
}

// The end of a login that went through the tutorial; without one,
// sessionHandlerDidLoginSuccessfully closes the window itself.
void QRNCredentialsLoginViewController::tutorialViewControllerDismissed(const ui::ViewControllerPtr&) {
    if (windowManager) windowManager->dismissWindow();
}

bool QRNCredentialsLoginViewController::textFieldShouldReturn(ui::TextField& textField) {
    auto view = loginView();
    if (!view) return true;
    // The fields are told apart by identity: Return in the e-mail field moves on to the password,
    // and Return in the password field acts as the login button.
    if (&textField == view->loginTextField().get()) {
        view->passwordTextField()->becomeFirstResponder();
    } else if (&textField == view->passwordTextField().get()) {
        loginButtonPressed();
        // The checks have run by now. If the e-mail was empty, the focus has already moved to that
        // field and this call is aimed at the other one.
        view->passwordTextField()->resignFirstResponder();
    }
    return true;
}

bool QRNCredentialsLoginViewController::textFieldShouldBeginEditing(ui::TextField&) {
    // The tester has begun to correct the input, so the old message goes.
    QRNErrorPopupView::hideInView(view());
    return true;
}

void QRNCredentialsLoginViewController::requestToResetPasscodeForEmail(QRNForgotPasscodeViewController& screen,
                                                                       const std::string& email) {
    // The screen comes as a plain reference, but the answer may arrive after this call returns, so
    // a shared pointer is taken for the completion to hold.
    auto shown = screen.sharedAs<QRNForgotPasscodeViewController>();
    activityIndicator->showInView(shown->view(), QRNLocalizedString("Sending request"));
    auto self = sharedAs<QRNCredentialsLoginViewController>();
    // With no service the request ends like one that was turned down: overlay off, then the
    // failure popup.
    if (!resetPasscodeService) {
        activityIndicator->hide();
        handleFailedPasscodeReset(shown);
        return;
    }
    // The completion keeps both screens until it has run.
    resetPasscodeService->requestResetPasscodeForEmail(email, [self, shown](bool success) {
        // The overlay lies on the recovery screen, where the failure popup also appears, so it is
        // removed before either outcome is handled.
        self->activityIndicator->hide();
        if (success)
            self->handleSuccessfulPasscodeReset(shown);
        else
            self->handleFailedPasscodeReset(shown);
    });
}

void QRNCredentialsLoginViewController::handleSuccessfulPasscodeReset(
    const std::shared_ptr<QRNForgotPasscodeViewController>& screen) {
    // A copy of the pointer, so that the callback does not depend on this login screen. The toast
    // is scheduled when the recovery screen has finished closing.
    auto toasts = toastController;
    screen->dismissViewControllerAnimated(true, [toasts] {
        if (!toasts) return;
        auto toast = QRNToastView::make(QRNToastStyleNormal);
        toast->setPromptText(QRNLocalizedString("A new passcode was sent to your email"));
        toasts->scheduleToastForPresentation(toast);
    });
}

void QRNCredentialsLoginViewController::handleFailedPasscodeReset(
    const std::shared_ptr<QRNForgotPasscodeViewController>& screen) {
    // The popup appears on the recovery screen, which stays open so that the tester can correct
    // the address and send again.
    QRNErrorPopupView::showInView(screen->view(), QRNLocalizedString("Invalid email address"),
                                  QRNLocalizedString("Please provide a valid email address"),
                                  QRNCredentialsPopupDuration);
}

}  // namespace qrn
