#pragma once
// SettingsViewController: the settings table (scene "settingsViewController"): the switch that
// requires the passcode, the row that changes it (a sheet with the passcode form), and the rows
// that show the intro again and open the release notes, the open-source licences and the maker's
// licence.

#include "Platform/Components/Intro/IntroView.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/Switch.h"
#include "Platform/UIKit/TableViewController.h"

#include <memory>

namespace vko {

class SettingsViewController : public ui::TableViewController, public intro::IntroDelegate {
public:
    static constexpr const char* SceneIdentifier = "settingsViewController";
    // The sheet's height above the keyboard, with and without a stored passcode.
    static constexpr double SheetHeightWithPasscode = 164;
    static constexpr double SheetHeightWithoutPasscode = 119;

    SettingsViewController();
    ~SettingsViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void togglePassword();
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void resizeModal(const base::Notification& notification, bool up);
    void keyboardWillShow(const base::Notification& notification);
    void keyboardWillHide(const base::Notification& notification);
    // The form is done: the sheet goes, and a saved passcode is confirmed once it has gone.
    void hideModalView(const base::Notification& notification);

    std::shared_ptr<ui::Switch> passwordSwitch;
    std::shared_ptr<ui::TableViewCell> passwordCell;
    std::shared_ptr<ui::Label> passwordCellLabel;
    std::shared_ptr<ui::ImageView> passwordCellArrow;

private:
    void presentPasswordForm();
    void setPasswordRowEnabled(bool enabled);
    void turnRequirementOffWithoutPasscode();
};

}  // namespace vko
