#pragma once
// The views of the credentials login screen: the framed text field, the default login view (the
// logo bar over the content) and its content (a card with the title, the message, the two fields,
// the version and the two buttons), and the version strip at the foot of the users list. A theme
// names the login view class; any such class adopts QLYLoginViewInterface. Main thread only (ui::View's setters, which
// it changes its views through, check it).

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Context.h"
#include "Platform/UIKit/Control.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/TextField.h"
#include "Platform/UIKit/View.h"
#include "Quillory/PreProduction/Views/QLYBasicView.h"

#include <memory>
#include <string>

namespace ui {
class Button;
}

namespace qly {

class QLYNavigationBarContainerView;

// What the controller needs of a theme's login view.
class QLYLoginViewInterface {
public:
    virtual ~QLYLoginViewInterface() = default;
    virtual void setAppVSText(const std::string& text) = 0;
    virtual std::shared_ptr<ui::TextField> emailTextField() const = 0;
    virtual std::shared_ptr<ui::TextField> passTextField() const = 0;
    virtual std::shared_ptr<ui::Button> loginButton() const = 0;
    virtual std::shared_ptr<ui::Button> anonymousLoginButton() const = 0;
};

// Makes the login and users views known by their class names (once).
void QLYRegisterLoginViewClasses();

// The logo bar without shadow over the content, as both login views frame theirs.
std::shared_ptr<QLYNavigationBarContainerView> QLYLoginViewContainer(const ui::ViewPtr& content);

// A text field drawn on the "loginTextFieldFrame" image, its text 5 points in.
class QLYTextField : public ui::TextField {
public:
    using ui::TextField::TextField;
    gfx::Rect textRectForBounds(const gfx::Rect& bounds) const override;
    gfx::Rect editingRectForBounds(const gfx::Rect& bounds) const override;
    void drawRect(const gfx::Rect& rect) override;
};

class QLYDefaultLoginContentView : public QLYBasicView, public QLYLoginViewInterface {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    static constexpr double FieldWidth = 262;

    explicit QLYDefaultLoginContentView(Private, const gfx::Rect& frame = {}) : QLYBasicView(frame) {}
    static std::shared_ptr<QLYDefaultLoginContentView> make();
    ~QLYDefaultLoginContentView() override;

    void setAppVSText(const std::string& text) override;
    std::shared_ptr<ui::TextField> emailTextField() const override { return emailTextField_; }
    std::shared_ptr<ui::TextField> passTextField() const override { return passTextField_; }
    std::shared_ptr<ui::Button> loginButton() const override { return loginButton_; }
    std::shared_ptr<ui::Button> anonymousLoginButton() const override { return anonymousLoginButton_; }
    const std::shared_ptr<ui::Label>& messageLabel() const { return messageLabel_; }
    const std::shared_ptr<ui::Label>& appVersionValueLabel() const { return appVSText_; }
    const std::shared_ptr<ui::Label>& appVersionCaptionLabel() const { return appVS_; }

    void layoutSubviews() override;
    void drawRect(const gfx::Rect& rect) override;
    // A touch outside the fields closes the keyboard.
    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;

private:
    void build();

    std::shared_ptr<ui::Label> messageLabel_;
    std::shared_ptr<ui::Label> appVSText_;
    std::shared_ptr<ui::Label> appVS_;
    std::shared_ptr<QLYTextField> emailTextField_;
    std::shared_ptr<QLYTextField> passTextField_;
    std::shared_ptr<ui::Button> loginButton_;
    std::shared_ptr<ui::Button> anonymousLoginButton_;
    base::ObjectPtr orientationObserver_;
};

class QLYDefaultLoginView : public ui::View, public QLYLoginViewInterface {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QLYDefaultLoginView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}
    static std::shared_ptr<QLYDefaultLoginView> make();

    void setAppVSText(const std::string& text) override { loginContentView_->setAppVSText(text); }
    std::shared_ptr<ui::TextField> emailTextField() const override { return loginContentView_->emailTextField(); }
    std::shared_ptr<ui::TextField> passTextField() const override { return loginContentView_->passTextField(); }
    std::shared_ptr<ui::Button> loginButton() const override { return loginContentView_->loginButton(); }
    std::shared_ptr<ui::Button> anonymousLoginButton() const override {
        return loginContentView_->anonymousLoginButton();
    }
    const std::shared_ptr<QLYDefaultLoginContentView>& loginContentView() const { return loginContentView_; }
    const std::shared_ptr<QLYNavigationBarContainerView>& containerView() const { return containerView_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<QLYDefaultLoginContentView> loginContentView_;
    std::shared_ptr<QLYNavigationBarContainerView> containerView_;
};

// The strip at the foot of the users list: "App version:" and the version, and an error label
// that this edition never fills.
class QLYLoginAppVersionView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QLYLoginAppVersionView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}
    static std::shared_ptr<QLYLoginAppVersionView> make(const gfx::Rect& frame = {});

    // The error text's height for the width less 10, plus 30; never below 40.
    static double returnSelfHeightForErrorText(const ui::Label& errorLabel, double screenWidth);
    // A vertical gradient over the rectangle, clipped to it.
    static void drawLinearGradient(gfx::Context& context, const gfx::Rect& rect, gfx::Color from, gfx::Color to);
    // The gradient, then a white gloss over the top half.
    static void drawGlossAndGradient(gfx::Context& context, const gfx::Rect& box, gfx::Color from, gfx::Color to);

    std::shared_ptr<ui::Label> appVSText;
    std::shared_ptr<ui::Label> appVS;
    std::shared_ptr<ui::Label> errorLabel;

    void layoutSubviews() override;
    void drawRect(const gfx::Rect& rect) override;
};

}  // namespace qly
