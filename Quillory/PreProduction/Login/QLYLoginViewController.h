#pragma once
// The credentials login screen: e-mail and password (prefilled from the saved login), Login once
// both have text, and Anonymous Login. Either hands the choice to the delegate and closes the SDK
// window at once; the outcome reaches the tester later as toasts. Main thread only (ui::ViewController's and ui::View's
// entries, which drive it, check it).

#include "Platform/UIKit/TextField.h"
#include "Quillory/PreProduction/Login/QLYBaseLoginViewController.h"
#include "Quillory/PreProduction/Login/QLYLoginViewControllerDelegate.h"
#include "Quillory/PreProduction/Login/QLYLoginViews.h"
#include "Quillory/Shared/Model/QLYLoginDescriptor.h"

#include <memory>
#include <string>

namespace qly {

class QLYLoginViewController : public QLYBaseLoginViewController, public ui::TextFieldDelegate {
public:
    // initWithApplicationVersion:loginDescriptor: (the descriptor may be none)
    QLYLoginViewController(std::string applicationVersion, std::shared_ptr<QLYLoginDescriptor> loginDescriptor);

    std::shared_ptr<QLYLoginViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QLYLoginViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::string& applicationVersion() const { return applicationVersion_; }
    const std::shared_ptr<QLYLoginDescriptor>& loginDescriptor() const { return loginDescriptor_; }

    // The view of the theme's login view class (the default one when the theme names none known).
    void loadView() override;
    // The controller's view as the theme's login view.
    QLYLoginViewInterface* loginView();

    // Login is enabled exactly when both texts are not empty (nothing trimmed).
    void checkIfTextFieldsAreFilled();
    void textFieldChanged(ui::Control& sender);
    void login();
    // Anonymous Login.
    void dismiss();
    void closeKeyboard();

    bool textFieldShouldReturn(ui::TextField& textField) override;
    void textFieldDidBeginEditing(ui::TextField& textField) override;
    void textFieldDidEndEditing(ui::TextField& textField) override;

private:
    std::string applicationVersion_;
    std::shared_ptr<QLYLoginDescriptor> loginDescriptor_;
    std::weak_ptr<QLYLoginViewControllerDelegate> delegate_;
};

// A view of the class the theme names (or of the fallback class when none is known), or none.
ui::ViewPtr QLYMakeThemeView(const std::string& className, const std::string& fallbackClassName);

}  // namespace qly
