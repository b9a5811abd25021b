#pragma once
// The credentials login views: the base with the e-mail/password box, the "Log in" button, the
// version label and the keyboard room; the password view adds the logo, the password-and-anonymous
// view the "OR" divider and the anonymous-login button. Every frame comes from the layout object
// the view owns. Made by QRNCredentialsLoginViewFactory for the current theme. Main thread only (ui::View's setters,
// which it changes its views through, check it).

#include "Norvella/Services/Keyboard/QRNKeyboardManager.h"
#include "Norvella/UI/Presentation/CredentialsLogin/QRNLoginCredentialsView.h"
#include "Norvella/UI/Presentation/QRNViewLayout.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"

#include <memory>
#include <optional>

namespace qrn {

// How a login screen reads whatever login view the theme names.
class QRNViewWithLogging {
public:
    virtual ~QRNViewWithLogging() = default;
    virtual std::optional<gfx::AttributedString> appVersionText() const = 0;
    virtual void setAppVersionText(const std::optional<gfx::AttributedString>& text) = 0;
    virtual std::shared_ptr<ui::TextField> loginTextField() const = 0;
    virtual std::shared_ptr<ui::TextField> passwordTextField() const = 0;
    virtual std::shared_ptr<ui::Button> loginButton() const = 0;
};

class QRNViewWithAnonymousLogging {
public:
    virtual ~QRNViewWithAnonymousLogging() = default;
    virtual std::shared_ptr<ui::Button> anonymousLoginButton() const = 0;
};

class QRNViewWithPasscodeRecovery {
public:
    virtual ~QRNViewWithPasscodeRecovery() = default;
    virtual std::shared_ptr<ui::Button> passcodeRecoveryButton() const = 0;
};

class QRNBaseCredentialsView : public ui::View,
                               public QRNViewWithLayout,
                               public QRNViewWithLogging,
                               public QRNKeyboardManaging {
public:
    using ui::View::View;
    // initWithLayout: every subclass's make calls it on the new view (already held).
    virtual void initWithLayout(std::shared_ptr<QRNViewLayout> layout);

    std::shared_ptr<QRNViewLayout> layout() const override { return layout_; }
    void setLayout(std::shared_ptr<QRNViewLayout> layout) override { layout_ = std::move(layout); }

    const std::shared_ptr<QRNLoginCredentialsView>& credentialsView() const { return credentialsView_; }
    const std::shared_ptr<ui::Label>& versionLabel() const { return versionLabel_; }
    double keyboardOffset() const { return keyboardOffset_; }
    double keyboardHeight() const { return keyboardHeight_; }

    std::optional<gfx::AttributedString> appVersionText() const override;
    // Sizes the label to the text.
    void setAppVersionText(const std::optional<gfx::AttributedString>& text) override;
    std::shared_ptr<ui::TextField> loginTextField() const override { return credentialsView_->loginTextField(); }
    std::shared_ptr<ui::TextField> passwordTextField() const override { return credentialsView_->passwordTextField(); }
    std::shared_ptr<ui::Button> loginButton() const override { return loginButton_; }

    // Keeps the "Log in" button and 10 points below it above the keyboard.
    void makeSpaceForKeyboardWithHeight(double height) override;
    // After a rotation: measured against a layout without offset, so the offset never grows.
    void updateSpaceForKeyboardWithHeight(double height) override;
    void layoutSubviews() override;

private:
    std::shared_ptr<QRNViewLayout> layout_;
    std::shared_ptr<QRNLoginCredentialsView> credentialsView_;
    std::shared_ptr<ui::Button> loginButton_;
    std::shared_ptr<ui::Label> versionLabel_;
    double keyboardOffset_ = 0;
    double keyboardHeight_ = 0;
};

class QRNPasswordLoginView : public QRNBaseCredentialsView {
protected:
    // Only make() and subclasses build one: the layout builds the subviews once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QRNPasswordLoginView(Private, const gfx::Rect& frame = {}) : QRNBaseCredentialsView(frame) {}
    static std::shared_ptr<QRNPasswordLoginView> make(std::shared_ptr<QRNViewLayout> layout);
    void initWithLayout(std::shared_ptr<QRNViewLayout> layout) override;

    const std::shared_ptr<ui::ImageView>& logoImageView() const { return logoImageView_; }

private:
    std::shared_ptr<ui::ImageView> logoImageView_;
};

class QRNPasswordAndAnonymusLoginView : public QRNPasswordLoginView, public QRNViewWithAnonymousLogging {
    // Only make() builds one: the layout builds the subviews once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QRNPasswordAndAnonymusLoginView(Private, const gfx::Rect& frame = {})
        : QRNPasswordLoginView(QRNPasswordLoginView::Private{}, frame) {}
    static std::shared_ptr<QRNPasswordAndAnonymusLoginView> make(std::shared_ptr<QRNViewLayout> layout);
    void initWithLayout(std::shared_ptr<QRNViewLayout> layout) override;

    const std::shared_ptr<QRNLabelWithSeparatorsView>& labelWithSeparators() const { return labelWithSeparators_; }
    std::shared_ptr<ui::Button> anonymousLoginButton() const override { return anonymousLoginButton_; }

private:
    std::shared_ptr<QRNLabelWithSeparatorsView> labelWithSeparators_;
    std::shared_ptr<ui::Button> anonymousLoginButton_;
};

}  // namespace qrn
