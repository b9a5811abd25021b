/*
 * Runs the credentials form: it builds the themed view, fills it from the login descriptor and
 * hands the user's choice to the delegate. Edits in either field lead to
 * checkIfTextFieldsAreFilled, which switches the login button on or off. Both ways out, login and
 * dismiss, tell the delegate first and then dismiss the SDK window. The view is reached through
 * the QLYLoginViewInterface cast, and the methods that use it skip that work when the cast fails.
 */
#include "Quillory/PreProduction/Login/QLYLoginViewController.h"

#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/UIKit/Button.h"
#include "Quillory/PreProduction/Theme/QLYThemeManager.h"
#include "Quillory/PreProduction/Windows/QLYWindowManager.h"

namespace qly {

// Registers the login view classes first so that the lookups by name can find them, then tries the
// theme's class and after it the fallback. A name that is unknown, or whose object is not a view,
// is passed over; null comes back when neither works.
ui::ViewPtr QLYMakeThemeView(const std::string& className, const std::string& fallbackClassName) {
    QLYRegisterLoginViewClasses();
    for (const auto& name : {className, fallbackClassName}) {
        auto entry = base::classNamed(name);
        if (auto view = entry ? std::dynamic_pointer_cast<ui::View>(entry->newObject()) : nullptr) return view;
    }
    return nullptr;
}

QLYLoginViewController::QLYLoginViewController(std::string applicationVersion,
                                               std::shared_ptr<QLYLoginDescriptor> loginDescriptor)
    : applicationVersion_(std::move(applicationVersion)), loginDescriptor_(std::move(loginDescriptor)) {}

QLYLoginViewInterface* QLYLoginViewController::loginView() {
    return dynamic_cast<QLYLoginViewInterface*>(view().get());
}

void QLYLoginViewController::loadView() {
    auto theme = QLYThemeManager::currentTheme();
    auto view = QLYMakeThemeView(theme ? theme->loginViewClass() : std::string(), "QLYDefaultLoginView");
    auto* loginView = dynamic_cast<QLYLoginViewInterface*>(view.get());
    // A view without the login interface is still shown, but nothing is filled in or wired to it.
    if (!loginView) {
        setView(view);
        return;
    }
    loginView->setAppVSText(applicationVersion_);
    auto self = sharedAs<QLYLoginViewController>();
    auto email = loginView->emailTextField();
    auto password = loginView->passTextField();
    email->setDelegate(weakAs<ui::TextFieldDelegate>());
    email->setText(loginDescriptor_ ? loginDescriptor_->userEmail() : std::nullopt);
    password->setDelegate(weakAs<ui::TextFieldDelegate>());
    password->setText(loginDescriptor_ ? loginDescriptor_->password() : std::nullopt);
    email->addTarget(self, &QLYLoginViewController::textFieldChanged, ui::ControlEventEditingChanged);
    password->addTarget(self, &QLYLoginViewController::textFieldChanged, ui::ControlEventEditingChanged);
    // The buttons belong to the view this controller owns, so a strong capture in their handlers
    // would form a cycle and keep the controller alive.
    auto weak = weakAs<QLYLoginViewController>();
    loginView->loginButton()->addTarget(
        self,
        [weak](ui::Control&, const ui::Event*) {
            if (auto strong = weak.lock()) strong->login();
        },
        ui::ControlEventTouchUpInside);
    loginView->anonymousLoginButton()->addTarget(
        self,
        [weak](ui::Control&, const ui::Event*) {
            if (auto strong = weak.lock()) strong->dismiss();
        },
        ui::ControlEventTouchUpInside);
    setView(view);
    // Has to follow setView, because the check finds the fields through view(). It gives the
    // button its right state for prefilled text before any edit happens.
    checkIfTextFieldsAreFilled();
}

void QLYLoginViewController::checkIfTextFieldsAreFilled() {
    auto* view = loginView();
    if (!view) return;
    // Only emptiness is tested: a single space in each field is enough to enable the button.
    view->loginButton()->setEnabled(!view->emailTextField()->text().empty() && !view->passTextField()->text().empty());
}

void QLYLoginViewController::textFieldChanged(ui::Control&) { checkIfTextFieldsAreFilled(); }

void QLYLoginViewController::login() {
    // Holds the controller until the method returns, as the delegate call or the window's
    // dismissal could drop the last other reference to it.
    auto keep = shared_from_this();
    if (auto* view = loginView()) {
        if (auto delegate = delegate_.lock())
            delegate->loginToApplicationWithUserEmail(view->emailTextField()->text(), view->passTextField()->text());
    }
    closeKeyboard();
    QLYWindowManager::dismissWindow();
}

void QLYLoginViewController::dismiss() {
    auto keep = shared_from_this();
    if (auto delegate = delegate_.lock()) delegate->loginToApplicationUsingAnonymousUser();
    QLYWindowManager::dismissWindow();
}

void QLYLoginViewController::closeKeyboard() {
    auto* view = loginView();
    if (!view) return;
    view->passTextField()->resignFirstResponder();
    view->emailTextField()->resignFirstResponder();
}

bool QLYLoginViewController::textFieldShouldReturn(ui::TextField& textField) {
    auto* view = loginView();
    if (!view) return true;
    // Return in the email field moves on to the password field; return in the password field logs
    // in.
    if (&textField == view->emailTextField().get()) {
        view->passTextField()->becomeFirstResponder();
    } else if (&textField == view->passTextField().get()) {
        // login() dismisses the window, so the field is held by its own pointer and not reached
        // through the raw view pointer afterwards.
        auto password = view->passTextField();
        login();
        password->resignFirstResponder();
    }
    return true;
}

void QLYLoginViewController::textFieldDidBeginEditing(ui::TextField& textField) {
    textField.setBackgroundColor(gfx::Color::whiteColor());
}

void QLYLoginViewController::textFieldDidEndEditing(ui::TextField& textField) {
    // A field left empty goes back to clear, while one with text keeps the white it got when
    // editing began.
    textField.setBackgroundColor(textField.text().empty() ? gfx::Color::clearColor() : gfx::Color::whiteColor());
}

}  // namespace qly
