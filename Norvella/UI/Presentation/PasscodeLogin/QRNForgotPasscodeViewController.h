#pragma once
// The forgot-passcode screen: asks for the e-mail address to which the service sends a new
// passcode, presented modally over the passcode login form, whose screen (the delegate) makes the
// request. Main thread only (ui::ViewController's and ui::View's entries, which drive it, check it).

#include "Norvella/Services/Keyboard/QRNKeyboardManager.h"
#include "Norvella/UI/Presentation/CredentialsLogin/QRNLoginCredentialsView.h"
#include "Norvella/UI/Presentation/PasscodeLogin/QRNForgotPasscodeViewControllerDelegate.h"
#include "Norvella/UI/Presentation/QRNBaseViewController.h"
#include "Norvella/UI/Presentation/QRNViewLayout.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/Label.h"

#include <memory>
#include <string>

namespace qrn {

class QRNForgotPasscodeViewController;

class QRNForgotPasscodeView : public ui::View, public QRNKeyboardManaging, public QRNViewWithLayout {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QRNForgotPasscodeView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}
    // initWithLayout:
    static std::shared_ptr<QRNForgotPasscodeView> make(std::shared_ptr<QRNViewLayout> layout);

    std::shared_ptr<QRNViewLayout> layout() const override { return layout_; }
    void setLayout(std::shared_ptr<QRNViewLayout> layout) override { layout_ = std::move(layout); }
    const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }
    const std::shared_ptr<QRNLoginCredentialsRowView>& emailTextField() const { return emailTextField_; }
    const std::shared_ptr<ui::Button>& requestPasscodeButton() const { return requestPasscodeButton_; }
    const std::shared_ptr<ui::Label>& infoText() const { return infoText_; }
    const ui::ViewPtr& separatorView() const { return separatorView_; }
    double keyboardHeight() const { return keyboardHeight_; }

    void makeSpaceForKeyboardWithHeight(double height) override;
    void updateSpaceForKeyboardWithHeight(double height) override;
    void layoutSubviews() override;
    // A touch outside the controls puts the keyboard away.
    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;

private:
    void build();

    std::shared_ptr<QRNViewLayout> layout_;
    std::shared_ptr<ui::Button> closeButton_;
    ui::ViewPtr separatorView_;
    std::shared_ptr<ui::Label> infoText_;
    std::shared_ptr<QRNLoginCredentialsRowView> emailTextField_;
    std::shared_ptr<ui::Button> requestPasscodeButton_;
    double keyboardHeight_ = 0;
};

class QRNForgotPasscodeViewLayout : public QRNViewLayout {
public:
    void layoutSubviewsVertically() override { layoutWithSeparatorOffset(44, 10); }
    void layoutSubviewsHorizontally() override { layoutWithSeparatorOffset(32, 8); }
    void layoutWithSeparatorOffset(double offset, double spacing);
    // The configured view when it is a forgot-passcode view; another view is left alone.
    std::shared_ptr<QRNForgotPasscodeView> forgotPasscodeView() const;

private:
    void layoutInputControlsWithSpacing(QRNForgotPasscodeView& view, double spacing);
};

class QRNForgotPasscodeViewController : public QRNBaseViewController {
public:
    static di::Requirements injectionRequires();

    std::shared_ptr<QRNForgotPasscodeView> forgotPasscodeView();
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void requestPasscodeButtonPressed();
    void cancelButtonPressed();
    // Any text but the empty one.
    static bool validateEmailAddress(const std::string& text);
    void presentInvalidEmailPopUp();

    std::shared_ptr<QRNKeyboardManager> keyboardManager = std::make_shared<QRNKeyboardManager>();
    std::weak_ptr<QRNForgotPasscodeViewControllerDelegate> delegate;

private:
    void registerButtonActions();
};

}  // namespace qrn
