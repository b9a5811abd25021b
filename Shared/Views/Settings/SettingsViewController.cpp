/*
 * Builds the settings table from fixed rows and keeps three things in step: the passcode switch,
 * the requirement it stores, and the passcode that may or may not exist. Turning the switch on
 * without a passcode opens the passcode form as a sheet over this screen. That form reports back
 * by notification, and hideModalView takes the sheet away. A requirement with no passcode behind
 * it is withdrawn both there and when the screen disappears. While the sheet is up, its height
 * follows the keyboard.
 */
#include "Shared/Views/Settings/SettingsViewController.h"

#include "Platform/Components/SemiModal/SemiModal.h"
#include "Platform/UIKit/AlertController.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/NavigationController.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/TabBarController.h"
#include "Platform/UIKit/TableView.h"
#include "Shared/Application/BundleImage.h"
#include "Shared/Application/UIFont+System.h"
#include "Shared/Views/FormRows.h"
#include "Shared/Views/Settings/IntroView.h"
#include "Shared/Views/Settings/Passcode.h"
#include "Shared/Views/Settings/PasswordCreationViewController.h"

namespace vko {

namespace {

// The about rows, by row of section 1 (row 0 is the intro).
constexpr const char* AboutScenes[] = {"versionViewController", "openSourceViewController", "ZEVLicenseViewController"};

}  // namespace

SettingsViewController::SettingsViewController() : ui::TableViewController(ui::TableViewStyle::Grouped) {
    // Tapping this row does nothing, so it shows no selection; the switch in its accessory place
    // does the work.
    auto requireRow = titledRow("Require Passcode", false);
    requireRow->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    passwordSwitch = std::make_shared<ui::Switch>();
    passwordSwitch->setFrame({0, 0, 51, 31});
    passwordSwitch->setAccessibilityLabel("Require Passcode Switch");
    requireRow->setAccessoryView(passwordSwitch);

    passwordCell = ui::TableViewCell::make();
    passwordCell->setAccessibilityLabel("Change Passcode");
    passwordCellLabel = passwordCell->textLabel();
    passwordCellLabel->setText("Change Passcode");
    passwordCellLabel->setFont(systemFontOfSize(17));
    passwordCellArrow = std::make_shared<ui::ImageView>(bundleImageNamed("arrow"));
    passwordCellArrow->setFrame({0, 0, 9, 15});
    // The cell shows its accessory whenever it does not edit; the arrow hides inside it.
    auto arrowHolder = std::make_shared<ui::View>(gfx::Rect{0, 0, 9, 15});
    arrowHolder->addSubview(passwordCellArrow);
    passwordCell->setAccessoryView(arrowHolder);

    // The order of sections and rows is a contract with didSelectRowAtIndexPath, which goes by
    // index alone. A row added or moved here needs the same change there and in AboutScenes.
    setStaticSections({{std::string("Passcode"), {requireRow, passwordCell}},
                       {std::string("About"),
                        {titledRow("Intro", true), titledRow("Release Notes", true),
                         titledRow("Open Source Licenses", true), titledRow("ZEV License", true)}}});
}

SettingsViewController::~SettingsViewController() { base::NotificationCenter::defaultCenter().removeObserver(this); }

void SettingsViewController::viewDidLoad() {
    tableView()->setSeparatorInset({0, 10, 0, 15});
    // Decides whether resizeModal uses the height for three fields or for two, so it is set before
    // a sheet can open.
    setPasswordIsStored(hasStoredPasscode());
    setTitle("Settings");
    passwordSwitch->setOn(requirePassword());
    // Only the disabling is needed here, as the row is built enabled.
    if (!requirePassword()) setPasswordRowEnabled(false);
    // The switch belongs to this screen and keeps its action, so a strong pointer in the closure
    // would keep the screen alive through its own control.
    auto self = weakAs<SettingsViewController>();
    passwordSwitch->addTarget(
        nullptr,
        [self](ui::Control&, const ui::Event*) {
            if (auto screen = self.lock()) screen->togglePassword();
        },
        ui::ControlEventValueChanged);
    auto& center = base::NotificationCenter::defaultCenter();
    auto owner = shared_from_this();
    observeKeyboardOf(sharedAs<SettingsViewController>());
    center.addObserver(
        owner,
        [self](const base::Notification& n) {
            if (auto s = self.lock()) s->hideModalView(n);
        },
        ClosePasswordCreationViewNotification);
}

void SettingsViewController::viewDidAppear(bool animated) {
    // The about rows clear the title before they push.
    setTitle("Settings");
    ui::TableViewController::viewDidAppear(animated);
}

// Covers leaving the screen with the switch on but no passcode saved.
void SettingsViewController::viewWillDisappear(bool animated) {
    ui::TableViewController::viewWillDisappear(animated);
    turnRequirementOffWithoutPasscode();
}

// Keeps the rule that a passcode is required only when one is stored. Stored requirement and
// switch change together, so the table shows what is in force.
void SettingsViewController::turnRequirementOffWithoutPasscode() {
    if (hasStoredPasscode()) return;
    setRequirePassword(false);
    passwordSwitch->setOn(false);
}

void SettingsViewController::setPasswordRowEnabled(bool enabled) {
    passwordCell->setUserInteractionEnabled(enabled);
    passwordCellLabel->setEnabled(enabled);
    passwordCellArrow->setHidden(!enabled);
}

// The requirement is stored before the form opens, so for a while it can be on without a passcode.
// If the form closes without saving one, hideModalView turns it off again.
void SettingsViewController::togglePassword() {
    setRequirePassword(passwordSwitch->isOn());
    if (requirePassword()) {
        setPasswordRowEnabled(true);
        if (!passwordIsStored()) presentPasswordForm();
    } else {
        setPasswordRowEnabled(false);
    }
}

void SettingsViewController::presentPasswordForm() {
    auto board = storyboard();
    if (!board) return;
    // The cast is not checked at run time, so the scene with this identifier has to be a
    // PasswordCreationViewController.
    auto form = std::static_pointer_cast<PasswordCreationViewController>(
        board->instantiateViewControllerWithIdentifier(PasswordCreationViewController::SceneIdentifier));
    form->parent = std::static_pointer_cast<SettingsViewController>(shared_from_this());
    semimodal::Options options;
    options.pushesBack = false;
    semimodal::presentSemiViewController(std::static_pointer_cast<ui::ViewController>(shared_from_this()), form,
                                         options);
}

// Row 1 of section 0 opens the form even when a passcode exists, which is how it is changed. In
// section 1, rows 1 to 3 map to AboutScenes by row - 1, so Release Notes (row 1) opens entry 0,
// "versionViewController".
void SettingsViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0 && indexPath.row == 1) {
        presentPasswordForm();
    } else if (indexPath.section == 1 && indexPath.row == 0) {
        auto tabs = tabBarController();
        IntroView::showIntroViewInView(tabs ? tabs->view() : view(),
                                       std::dynamic_pointer_cast<intro::IntroDelegate>(shared_from_this()));
    } else if (indexPath.section == 1 && indexPath.row >= 1 && indexPath.row <= 3) {
        setTitle("");
        auto nav = navigationController();
        auto board = storyboard();
        if (nav && board) {
            nav->pushViewController(board->instantiateViewControllerWithIdentifier(AboutScenes[indexPath.row - 1]),
                                    true);
        }
    }
    // Runs for every tapped row, so none stays highlighted once its screen or sheet has come up.
    table.deselectRowAtIndexPath(indexPath, true);
}

// Does nothing unless a sheet is up. With a passcode stored and a keyboard 216 high, the sheet
// becomes 164 + 216 = 380 high, and 164 again once the keyboard hides; without a passcode it is
// 335 and 119.
void SettingsViewController::resizeModal(const base::Notification& notification, bool up) {
    double keyboard = keyboardHeightInView(*view(), notification);
    auto self = std::static_pointer_cast<ui::ViewController>(shared_from_this());
    if (!semimodal::semiModalViewController(self)) return;
    double height = passwordIsStored() ? SheetHeightWithPasscode : SheetHeightWithoutPasscode;
    semimodal::resizeSemiView(self, {view()->bounds().width(), height + (up ? keyboard : 0)});
}

void SettingsViewController::keyboardWillShow(const base::Notification& notification) {
    // isViewLoaded comes first because asking for view() can itself load the view. A screen that
    // is in no window ignores the keyboard.
    if (isViewLoaded() && view()->window()) resizeModal(notification, true);
}

void SettingsViewController::keyboardWillHide(const base::Notification& notification) {
    if (isViewLoaded() && view()->window()) resizeModal(notification, false);
}

void SettingsViewController::hideModalView(const base::Notification& notification) {
    // A notification without user info, or without the key, counts as closed without saving.
    bool saved = notification.userInfo().is_object() && notification.userInfo().value(PasswordSavedKey, false);
    auto self = std::static_pointer_cast<ui::ViewController>(shared_from_this());
    auto weak = weakAs<ui::ViewController>();
    // Runs after the sheet's dismissal, by which time the screen may be gone, hence the weak
    // pointer.
    auto confirm = [weak, saved] {
        auto screen = weak.lock();
        if (!screen || !saved) return;
        auto alert = std::make_shared<ui::AlertController>("Password Saved", "", ui::AlertControllerStyle::Alert);
        alert->addAction(std::make_shared<ui::AlertAction>("Continue", ui::AlertActionStyle::Default));
        screen->presentViewController(alert, true, nullptr);
    };
    if (semimodal::semiModalViewController(self)) {
        semimodal::dismissSemiModalView(self, confirm);
    } else {
        // With no sheet to wait for, the confirmation comes at once.
        confirm();
    }
    turnRequirementOffWithoutPasscode();
    tableView()->reloadData();
}

}  // namespace vko
