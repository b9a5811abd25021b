#pragma once
// LoginViewController: the passcode screen in front of the app's main view (scene
// "loginViewController"). On the first start it sets up an empty passcode; without a passcode it
// leads straight on to the main view (segue "showMainView"); with one (or one that may be in a
// keychain file set aside as damaged) it compares the entry with the stored passcode, and offers a
// reset that clears every piece of the app's data.

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/TextField.h"
#include "Platform/UIKit/ViewController.h"
#include "Shared/Views/LayoutConstraint.h"

#include <memory>

namespace vko {

inline constexpr const char* ShowMainViewSegue = "showMainView";

// The passcode field: its text sits 8 points in from the border.
class PasscodeField : public ui::TextField {
public:
    using ui::TextField::TextField;
    gfx::Rect textRectForBounds(const gfx::Rect& bounds) const override;
    gfx::Rect editingRectForBounds(const gfx::Rect& bounds) const override;
    gfx::Rect placeholderRectForBounds(const gfx::Rect& bounds) const override;
};

class LoginViewController : public ui::ViewController, public ui::TextFieldDelegate {
public:
    static constexpr const char* SceneIdentifier = "loginViewController";

    ~LoginViewController() override;

    // The scene's views; the two constraints start with the logo in the middle and the passcode
    // controls below the screen.
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void performLogin();
    void resetPassword();
    // The passcode, every appliance, every default of the app and every appliance password and
    // token go; then the main view follows.
    void resetApplicationData();
    void aestheticModifications();
    void firstAnimation();
    void keyboardDidChangeFrame(const base::Notification& notification);
    void shiftKeyboardDistance(double height, bool up, double duration);
    bool textFieldShouldReturn(ui::TextField& textField) override;
    void hideKeyboardOnTouch();

    std::shared_ptr<ui::ImageView> logoImageView;
    std::shared_ptr<ui::Label> passwordLabel;
    std::shared_ptr<PasscodeField> passwordTextField;
    std::shared_ptr<ui::Button> loginButton;
    std::shared_ptr<ui::Button> resetPasswordButton;
    // How far the logo sits above the view's middle, and the space between the logo and the
    // passcode controls.
    LayoutConstraint logoYAlignment{0};
    LayoutConstraint spaceToPassword{600};
    bool isFirstLaunch = false;
};

}  // namespace vko
