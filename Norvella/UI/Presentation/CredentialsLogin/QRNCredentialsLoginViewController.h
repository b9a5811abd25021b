#pragma once
// The QA login form: the login view the theme names, checked (e-mail, password, network) before
// the e-mail and password go to the delegate, under the "Logging in..." overlay until the session
// handler answers as its login delegate. Success shows the tutorial inside the same window when it
// is due, else closes the window; failure shows the error banner and the form stays. With the
// passcode view it also runs the passcode-recovery exchange. Main thread only (ui::ViewController's and ui::View's
// entries, which drive it, check it).

#include "Norvella/Model/Settings/QRNSetting.h"
#include "Norvella/UI/Presentation/PasscodeLogin/QRNForgotPasscodeViewControllerDelegate.h"
#include "Norvella/UI/Presentation/QRNBaseViewController.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialProtocols.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/UIKit/TextField.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sys {
class Reachability;
}  // namespace sys

namespace qrn {

class QRNActivityIndicatorView;
class QRNBaseCredentialsView;
class QRNCredentialsLoginViewFactory;
class QRNForgotPasscodeViewController;
class QRNKeyboardManager;
class QRNLoginDescriptor;
class QRNLoginViewControllerDelegate;
class QRNResetPasscodeService;
class QRNTakeScreenshotUtil;
class QRNToastController;
class QRNViewControllerPresenter;
class QRNWelcomeMessage;
class QRNWelcomeMessageHandler;

class QRNCredentialsLoginViewController : public QRNBaseLoginViewController,
                                          public QRNTutorialViewControllerDelegate,
                                          public ui::TextFieldDelegate,
                                          public QRNForgotPasscodeViewControllerDelegate {
public:
    QRNCredentialsLoginViewController();
    static di::Requirements injectionRequires();
    // Makes the presenter.
    void awakeFromInjection();

    std::shared_ptr<QRNBaseCredentialsView> loginView();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;

    void loginButtonPressed();
    void anonymusLoginButtonPressed();
    void passcodeRecoveryButtonPressed();
    void closeKeyboard();
    void hideKeyboard();

    // The checks of the fields and the network; the action runs only when all pass.
    void loginIfPossible(const std::function<void()>& action);
    bool shouldShowNoConnectionPopup() const;
    bool shouldShowTutorial() const;
    bool shouldHidePasscodeRecoveryButton() const;
    void showCredentialsErrorPopupWithMessage(const std::string& message);
    // The provider's text for the key; nothing for no key.
    void showLoginErrorPopupWithErrorMessage(const std::optional<std::string>& key);

    // QRNLoginDelegate
    void sessionHandlerDidLoginSuccessfully(QRNSessionHandling& sessionHandler) override;
    void didFailToLoginWithError(QRNSessionHandling& sessionHandler, const base::ErrorPtr& error) override;
    // QRNTutorialViewControllerDelegate
    void tutorialViewControllerDismissed(const ui::ViewControllerPtr& tutorial) override;
    // ui::TextFieldDelegate
    bool textFieldShouldReturn(ui::TextField& textField) override;
    bool textFieldShouldBeginEditing(ui::TextField& textField) override;
    // QRNForgotPasscodeViewControllerDelegate
    void requestToResetPasscodeForEmail(QRNForgotPasscodeViewController& screen, const std::string& email) override;
    void handleSuccessfulPasscodeReset(const std::shared_ptr<QRNForgotPasscodeViewController>& screen);
    void handleFailedPasscodeReset(const std::shared_ptr<QRNForgotPasscodeViewController>& screen);

    std::weak_ptr<QRNLoginViewControllerDelegate> delegate;
    std::shared_ptr<QRNPrivateSetting> settings;
    std::shared_ptr<QRNViewControllerPresenter> presenter;
    std::shared_ptr<QRNResetPasscodeService> resetPasscodeService;
    std::shared_ptr<QRNLoginDescriptor> loginDescriptor;
    std::shared_ptr<QRNWelcomeMessage> welcomeMessage;
    std::shared_ptr<QRNWelcomeMessageHandler> welcomeMessageHandler;
    std::shared_ptr<QRNTakeScreenshotUtil> screenshotTaker;
    // The one "Logging in..." and "Sending request" overlay of the screen.
    std::shared_ptr<QRNActivityIndicatorView> activityIndicator;
    std::shared_ptr<QRNKeyboardManager> keyboardManager;
    std::shared_ptr<QRNCredentialsLoginViewFactory> loginViewFactory;
    std::shared_ptr<QRNToastController> toastController;
    std::shared_ptr<di::ObjectFactory> factory;
    std::shared_ptr<sys::Reachability> reachability;

private:
    void setupTextField(const std::shared_ptr<ui::TextField>& field, const std::optional<std::string>& text);
    void showTutorial();
};

}  // namespace qrn
