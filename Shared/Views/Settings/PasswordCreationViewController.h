#pragma once
// PasswordCreationViewController: the passcode form (scene "passwordCreation") that the settings
// screen shows as a sheet: the current passcode (only when one is stored), the new one and the new
// one again. It closes through the notification "ClosePasswordCreationView".

#include "Platform/UIKit/NavigationBar.h"
#include "Platform/UIKit/TableViewController.h"
#include "Platform/UIKit/TextField.h"

#include <memory>

namespace vko {

class SettingsViewController;

inline constexpr const char* ClosePasswordCreationViewNotification = "ClosePasswordCreationView";
// In the notification's user info when a new passcode was saved.
inline constexpr const char* PasswordSavedKey = "passwordSaved";

class PasswordCreationViewController : public ui::TableViewController, public ui::TextFieldDelegate {
public:
    static constexpr const char* SceneIdentifier = "passwordCreation";
    static constexpr double BarHeight = 32;
    static constexpr double RowHeight = 44;
    static constexpr double NoteRowHeight = 30;

    PasswordCreationViewController();

    void viewDidLoad() override;

    // The current passcode matches (when one is stored) and both new fields are filled in.
    bool fieldsValidate();
    void savePW();
    void cancel();
    bool textFieldShouldReturn(ui::TextField& textField) override;
    void hideKeyboardOnTouch();

    void willDisplayCell(ui::TableView& tableView, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    std::shared_ptr<SettingsViewController> parent;
    std::shared_ptr<ui::TextField> oldPassword;
    std::shared_ptr<ui::TextField> updatePassword;
    std::shared_ptr<ui::TextField> verifyPassword;
    std::shared_ptr<ui::NavigationBar> navigationBar;

private:
    void setFieldsEnabled(bool enabled);
};

}  // namespace vko
