/*
 * Runs the gate in front of the main view. viewDidAppear weighs the stored passcode, the state of
 * the keychain and the requirePassword default, then either performs the segue at once or leaves
 * the screen up for performLogin and the reset. Layout is done by hand: two constraint constants
 * hold the positions, viewDidLayoutSubviews turns them into frames, and the animations change the
 * constants and force a layout inside their block. The passcode controls stay hidden until
 * firstAnimation reveals them.
 */
#include "Shared/Views/Settings/LoginViewController.h"

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/Keychain.h"
#include "Platform/UIKit/AlertController.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/Screen.h"
#include "Shared/Application/BundleImage.h"
#include "Shared/Application/CoreDataStack.h"
#include "Shared/Application/DamagedFiles.h"
#include "Shared/Application/UIColor+Tarno.h"
#include "Shared/Application/UIFont+System.h"
#include "Shared/Controllers/REST/RESTHandler.h"
#include "Shared/Views/HideKeyboardTap.h"
#include "Shared/Views/Settings/Passcode.h"

#include <algorithm>
#include <cmath>

namespace vko {

namespace {

constexpr double LogoWidth = 220;
constexpr double LogoHeight = 64;
constexpr double ControlsWidth = 260;
constexpr double LabelHeight = 20;
constexpr double FieldHeight = 34;
constexpr double ButtonHeight = 36;
constexpr double ResetHeight = 30;

// The three PasscodeField rectangles all come from here, so typed text, edited text and
// placeholder line up. The width loses 8 points on each side: 260 becomes 244, and a field
// narrower than 16 gets 0 rather than a negative width.
gfx::Rect insetForText(const gfx::Rect& bounds) {
    gfx::Rect r = bounds;
    r.origin.x += 8;
    r.size.width = std::max(0.0, r.size.width - 16);
    return r;
}

std::shared_ptr<ui::Button> makeLoginScreenButton(const std::string& title, double size) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::System);
    button->setTitle(title, ui::ControlStateNormal);
    button->titleLabel()->setFont(systemFontOfSize(size));
    button->setAccessibilityLabel(title);
    return button;
}

void showLoginAlert(ui::ViewController& presenter, const std::string& title, const std::string& message,
                    std::vector<std::shared_ptr<ui::AlertAction>> actions) {
    auto alert = std::make_shared<ui::AlertController>(title, message, ui::AlertControllerStyle::Alert);
    for (auto& action : actions) alert->addAction(action);
    presenter.presentViewController(alert, true, nullptr);
}

}  // namespace

gfx::Rect PasscodeField::textRectForBounds(const gfx::Rect& bounds) const { return insetForText(bounds); }
gfx::Rect PasscodeField::editingRectForBounds(const gfx::Rect& bounds) const { return insetForText(bounds); }
gfx::Rect PasscodeField::placeholderRectForBounds(const gfx::Rect& bounds) const { return insetForText(bounds); }

LoginViewController::~LoginViewController() { base::NotificationCenter::defaultCenter().removeObserver(this); }

void LoginViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Screen::mainScreen()->bounds());
    root->setBackgroundColor(gfx::Color::whiteColor());
    logoImageView = std::make_shared<ui::ImageView>(bundleImageNamed("logo"));
    logoImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    logoImageView->setAccessibilityLabel("myVKO");
    root->addSubview(logoImageView);
    passwordLabel = std::make_shared<ui::Label>();
    passwordLabel->setText("Passcode");
    passwordLabel->setFont(systemFontOfSize(15));
    passwordLabel->setTextColor(tarnoBlue());
    root->addSubview(passwordLabel);
    passwordTextField = std::make_shared<PasscodeField>();
    passwordTextField->setFont(systemFontOfSize(17));
    passwordTextField->setPlaceholder("Enter passcode");
    passwordTextField->setAccessibilityLabel("Passcode");
    root->addSubview(passwordTextField);
    loginButton = makeLoginScreenButton("Login", 18);
    loginButton->setBackgroundColor(selectedBlue());
    loginButton->setTitleColor(gfx::Color::whiteColor(), ui::ControlStateNormal);
    loginButton->layer()->setCornerRadius(4);
    root->addSubview(loginButton);
    resetPasswordButton = makeLoginScreenButton("Reset Passcode", 14);
    root->addSubview(resetPasswordButton);
    logoYAlignment.setView(root);
    spaceToPassword.setView(root);
    setView(root);
}

void LoginViewController::viewDidLayoutSubviews() {
    gfx::Rect b = view()->bounds();
    // y grows downwards, so a larger constant lifts the logo. In a view 600 high the starting
    // constants 0 and 600 put the logo's centre at 300 and the controls at 300 + 32 + 600 = 932,
    // below the edge. With 200 and 200 the centre is at 100, the label at 332, the field at 356,
    // the login button at 398 and the reset button at 438.
    double logoCenterY = b.height() / 2 - logoYAlignment.constant();
    logoImageView->setFrame(
        {std::round(b.midX() - LogoWidth / 2), std::round(logoCenterY - LogoHeight / 2), LogoWidth, LogoHeight});
    double x = std::round(b.midX() - ControlsWidth / 2);
    double y = std::round(logoCenterY + LogoHeight / 2 + spaceToPassword.constant());
    passwordLabel->setFrame({x, y, ControlsWidth, LabelHeight});
    y += LabelHeight + 4;
    passwordTextField->setFrame({x, y, ControlsWidth, FieldHeight});
    y += FieldHeight + 8;
    loginButton->setFrame({x, y, ControlsWidth, ButtonHeight});
    y += ButtonHeight + 4;
    resetPasswordButton->setFrame({x, y, ControlsWidth, ResetHeight});
}

void LoginViewController::viewDidLoad() {
    // Set at each load of the view, so the entry animation runs when the view next appears;
    // firstAnimation clears it.
    isFirstLaunch = true;
    // The observer, the tap and the button handlers capture this weak pointer and lock it for each
    // call, so they neither keep the screen alive nor run on one that is gone.
    auto self = weakAs<LoginViewController>();
    base::NotificationCenter::defaultCenter().addObserver(
        shared_from_this(),
        [self](const base::Notification& notification) {
            if (auto screen = self.lock()) screen->keyboardDidChangeFrame(notification);
        },
        ui::KeyboardWillChangeFrameNotification);
    addHideKeyboardTap(view(), [self] {
        if (auto screen = self.lock()) screen->hideKeyboardOnTouch();
    });
    passwordTextField->setDelegate(std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this()));
    loginButton->addTarget(
        nullptr,
        [self](ui::Control&, const ui::Event*) {
            if (auto screen = self.lock()) screen->performLogin();
        },
        ui::ControlEventTouchUpInside);
    resetPasswordButton->addTarget(
        nullptr,
        [self](ui::Control&, const ui::Event*) {
            if (auto screen = self.lock()) screen->resetPassword();
        },
        ui::ControlEventTouchUpInside);
    aestheticModifications();
}

// Besides drawing the field's border, this hides the controls that firstAnimation shows again. A
// control added to only one of the two methods would either show too early or stay hidden.
void LoginViewController::aestheticModifications() {
    passwordTextField->layer()->setBorderWidth(1.0);
    passwordTextField->layer()->setBorderColor(tarnoLightBlue());
    passwordLabel->setHidden(true);
    passwordTextField->setHidden(true);
    loginButton->setHidden(true);
    resetPasswordButton->setHidden(true);
}

void LoginViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    auto defaults = base::UserDefaults::standard();
    // A first start has no passcode item yet; settings lost while one is there leave it alone.
    if (!defaults->boolForKey(InitialLoadKey) && !storedPasscode()) setStoredPasscode("");
    // A passcode may be in a keychain file set aside as damaged, or in a keychain that cannot be read
    // now (a keyring left locked): then the gate stays, and the reset is the way past it.
    bool passcodeMayExist = hasStoredPasscode() || setAsideKeychainExists() || !sys::Keychain::canBeRead();
    // When a passcode may exist and the defaults were not set aside, neither this line nor the
    // next condition changes anything, and the saved setting decides whether the gate opens.
    if (!passcodeMayExist) setRequirePassword(false);
    // Lost settings do not say the gate was off.
    if (passcodeMayExist && launchHadProblem(LaunchProblem::DefaultsSetAside)) setRequirePassword(true);
    // The segue takes this screen from the window's root while this call still runs.
    auto keep = shared_from_this();
    if (!requirePassword()) {
        performSegueWithIdentifier(ShowMainViewSegue, nullptr);
    } else {
        tellLaunchProblemsOnce();
    }
    // This is also reached after the segue, when only keep may still own the screen; without it
    // the flag could be read from a destroyed object.
    if (isFirstLaunch) firstAnimation();
}

void LoginViewController::firstAnimation() {
    auto root = view();
    // Settles any pending layout first, so that the block below animates only its own changes. The
    // layout call at the end of the block is what makes the new constants move the views within
    // the animation.
    root->layoutIfNeeded();
    auto self = std::static_pointer_cast<LoginViewController>(shared_from_this());
    ui::View::animateWithDuration(1.0, 0.1, 0,
                                  [self, root] {
                                      double height = root->bounds().height();
                                      bool tallPhone = ui::Screen::mainScreen()->bounds().size.height == 568;
                                      // The logo rises by a quarter of the view's height on a
                                      // screen exactly 568 points high, otherwise by a third. In a
                                      // view of 568 its centre goes from 284 to 142; in one of
                                      // 480, from 240 to 80.
                                      self->logoYAlignment.setConstant(tallPhone ? height / 4 : height / 3);
                                      self->passwordLabel->setHidden(false);
                                      self->passwordTextField->setHidden(false);
                                      self->loginButton->setHidden(false);
                                      self->resetPasswordButton->setHidden(false);
                                      self->passwordTextField->setSecureTextEntry(true);
                                      self->isFirstLaunch = false;
                                      // Down from the initial 600, which brings the controls up
                                      // from below the screen. shiftKeyboardDistance returns to
                                      // the same 200 when the keyboard leaves, so the two values
                                      // must change together.
                                      self->spaceToPassword.setConstant(200);
                                      root->layoutIfNeeded();
                                  },
                                  {});
}

void LoginViewController::performLogin() {
    auto stored = storedPasscode();
    // A passcode that cannot be read arrives as none and matches no entry, not even an empty
    // field.
    if (stored && *stored == passwordTextField->text()) {
        performSegueWithIdentifier(ShowMainViewSegue, nullptr);
        return;
    }
    passwordTextField->setText("");
    // Asked only after the comparison has failed, so that a keychain that cannot be read is not
    // reported as a wrong passcode.
    if (!sys::Keychain::canBeRead()) {
        showLoginAlert(*this, "Login Failed",
                       "The passcode could not be read from the keychain. Unlock your keyring and try again, or tap "
                       "Reset Passcode to clear all of myVKO's data.",
                       {std::make_shared<ui::AlertAction>("OK", ui::AlertActionStyle::Default)});
        return;
    }
    showLoginAlert(*this, "Login Failed", "Incorrect Credentials",
                   {std::make_shared<ui::AlertAction>("OK", ui::AlertActionStyle::Default)});
}

void LoginViewController::resetPassword() {
    auto self = weakAs<LoginViewController>();
    // Nothing is cleared until the user taps OK; Cancel has no handler and leaves all data as it
    // was.
    showLoginAlert(*this, "Reset Application?", "Resetting your password will clear all application data",
                   {std::make_shared<ui::AlertAction>("OK", ui::AlertActionStyle::Default,
                                                      [self](ui::AlertAction&) {
                                                          if (auto screen = self.lock()) screen->resetApplicationData();
                                                      }),
                    std::make_shared<ui::AlertAction>("Cancel", ui::AlertActionStyle::Default)});
}

void LoginViewController::resetApplicationData() {
    setStoredPasscode("");
    auto client = RESTHandler::sharedInstance();
    // No store this run: another program holds it, and it is not this run's to clear.
    if (auto context = managedObjectContext()) {
        bool saved = true;
        for (const auto& record : client->vkoList()) {
            context->deleteObject(record);
            // save() stands to the left of && so that it runs even after an earlier failure. With
            // the operands swapped, one failed save would skip the later ones. Once false, saved
            // stays false and leads to startEmptyStore below.
            saved = context->save() && saved;
        }
        saved = context->save() && saved;
        // A reset that claims to clear everything leaves no appliance behind on disk either.
        if (!saved) startEmptyStore();
    }
    // The handler's own list is emptied even when there was no store to clear, so it does not go
    // on holding the old appliances.
    client->setVkoList({});
    auto defaults = base::UserDefaults::standard();
    // This takes requirePassword and initialLoad with it. Both then read as false, so the next
    // time this screen appears it treats the app as newly started.
    defaults->removePersistentDomain(base::UserDefaults::standardSuiteName());
    defaults->synchronize();
    sys::Keychain::deleteAllPasswordsForService(AppliancePasswordService);
    sys::Keychain::deleteAllPasswordsForService(ApplianceTokenService);
    removeStoredPasscode();
    // A keychain left set aside would still make viewDidAppear assume that a passcode may exist,
    // and the gate would stay up after the reset.
    removeSetAsideKeychains();
    performSegueWithIdentifier(ShowMainViewSegue, nullptr);
}

void LoginViewController::keyboardDidChangeFrame(const base::Notification& notification) {
    const base::Value& info = notification.userInfo();
    double duration = info.value(ui::KeyboardAnimationDurationUserInfoKey, ui::KeyboardAnimationDuration);
    auto end = info.contains(ui::KeyboardFrameEndUserInfoKey) ? ui::rectFromValue(info[ui::KeyboardFrameEndUserInfoKey])
                                                              : std::nullopt;
    // Without an end frame there is no telling whether the keyboard comes or goes, so the controls
    // stay where they are.
    if (!end) return;
    // The keyboard counts as down when its top edge lies exactly on the screen's lower edge. On a
    // screen 568 high, a top edge at 568 means down and one at 352 means up.
    bool up = end->minY() != ui::Screen::mainScreen()->bounds().size.height;
    shiftKeyboardDistance(std::round(end->height()), up, duration);
}

// The controls move between two fixed distances whatever the keyboard's height. In a view 600 high
// with the logo's centre at 100, the label goes from 332 to 182 and the reset button's lower edge
// from 468 to 318.
void LoginViewController::shiftKeyboardDistance(double height, bool up, double duration) {
    (void)height;
    auto root = view();
    root->layoutIfNeeded();
    auto self = std::static_pointer_cast<LoginViewController>(shared_from_this());
    ui::View::animateWithDuration(duration, [self, root, up] {
        self->spaceToPassword.setConstant(up ? 50 : 200);
        root->layoutIfNeeded();
    });
}

bool LoginViewController::textFieldShouldReturn(ui::TextField& textField) {
    textField.resignFirstResponder();
    // Return logs in, as the login button does.
    if (&textField == passwordTextField.get()) performLogin();
    return true;
}

void LoginViewController::hideKeyboardOnTouch() { view()->endEditing(true); }

}  // namespace vko
