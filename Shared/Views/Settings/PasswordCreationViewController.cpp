/*
 * Runs the sheet that sets or changes the passcode, as a table of four fixed rows. viewDidLoad
 * records whether a passcode is stored, and that flag decides whether the current-passcode row
 * takes up room and whether its entry is checked. Saving and cancelling both end in the same close
 * notification; the sheet does not dismiss itself.
 */
#include "Shared/Views/Settings/PasswordCreationViewController.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/AlertController.h"
#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/NavigationItem.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/TableView.h"
#include "Shared/Application/UIFont+System.h"
#include "Shared/Views/FormRows.h"
#include "Shared/Views/HideKeyboardTap.h"
#include "Shared/Views/Settings/Passcode.h"

namespace vko {

PasswordCreationViewController::PasswordCreationViewController() : ui::TableViewController(ui::TableViewStyle::Plain) {
    oldPassword = std::make_shared<ui::TextField>();
    updatePassword = std::make_shared<ui::TextField>();
    verifyPassword = std::make_shared<ui::TextField>();
    auto note = ui::TableViewCell::make();
    note->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    note->textLabel()->setText("The passcode guards the app at every start.");
    note->textLabel()->setFont(systemFontOfSize(12));
    note->textLabel()->setTextColor(gfx::Color::grayColor());
    // willDisplayCell and heightForRowAtIndexPath go by the positions in this list: row 0 is the
    // current passcode and row 3 the note. Moving a row means changing both.
    setStaticSections({{std::nullopt,
                        {textFieldRow(oldPassword, "Current passcode"), textFieldRow(updatePassword, "New passcode"),
                         textFieldRow(verifyPassword, "Repeat new passcode"), note}}});
}

void PasswordCreationViewController::viewDidLoad() {
    auto table = tableView();
    double width = ui::Screen::mainScreen()->bounds().size.width;
    table->setFrame({0, 0, width, BarHeight + 3 * RowHeight + NoteRowHeight});
    table->setSeparatorInset({0, 10, 0, 15});
    table->setScrollEnabled(false);
    auto self = std::static_pointer_cast<PasswordCreationViewController>(shared_from_this());
    auto delegate = std::dynamic_pointer_cast<ui::TextFieldDelegate>(self);
    for (const auto& field : {oldPassword, updatePassword, verifyPassword}) field->setDelegate(delegate);
    // Must come before the height is trimmed at the end of this method, which reads the flag.
    setPasswordIsStored(hasStoredPasscode());

    auto weak = weakAs<PasswordCreationViewController>();
    navigationBar = formSheetBar(
        width, BarHeight, "Set Password",
        [weak] {
            if (auto form = weak.lock()) form->cancel();
        },
        [weak] {
            if (auto form = weak.lock()) form->savePW();
        });
    table->setTableHeaderView(navigationBar);
    navigationBar->topItem()->setTitle("Set Password");

    for (const auto& field : {oldPassword, updatePassword, verifyPassword}) field->setSecureTextEntry(true);
    addHideKeyboardTap(view(), [weak] {
        if (auto form = weak.lock()) form->hideKeyboardOnTouch();
    });
    if (!passwordIsStored()) {
        gfx::Rect frame = table->frame();
        // Takes off the one row that heightForRowAtIndexPath gives no height, so the sheet has no
        // gap at its foot when there is no current passcode to ask for.
        frame.size.height -= RowHeight;
        table->setFrame(frame);
    }
}

// Checks the current passcode and that both new entries are filled in; whether those two match is
// left to savePW.
bool PasswordCreationViewController::fieldsValidate() {
    if (passwordIsStored()) {
        auto stored = storedPasscode();
        // If the flag says a passcode is stored but it cannot be read now, the check fails instead
        // of being passed over.
        if (!stored || *stored != oldPassword->text()) return false;
    }
    return !updatePassword->text().empty() && !verifyPassword->text().empty();
}

void PasswordCreationViewController::setFieldsEnabled(bool enabled) {
    for (const auto& field : {oldPassword, updatePassword, verifyPassword}) field->setEnabled(enabled);
}

void PasswordCreationViewController::savePW() {
    view()->endEditing(true);
    // The fields stay disabled after a successful save, since the sheet is then about to close;
    // only the failure path below enables them again.
    setFieldsEnabled(false);
    if (fieldsValidate() && updatePassword->text() == verifyPassword->text()) {
        setStoredPasscode(verifyPassword->text());
        // The settings screen closes the sheet and then says the passcode was saved.
        base::Value info = base::Value::object();
        info[PasswordSavedKey] = true;
        base::NotificationCenter::defaultCenter().post(ClosePasswordCreationViewNotification, nullptr, info);
        return;
    }
    view()->endEditing(false);
    // Each kind of failure ends here with the same message, and all three entries are cleared, the
    // current passcode included.
    for (const auto& field : {oldPassword, updatePassword, verifyPassword}) field->setText("");
    setFieldsEnabled(true);
    auto alert =
        std::make_shared<ui::AlertController>("Failed", "Please reenter password", ui::AlertControllerStyle::Alert);
    alert->addAction(std::make_shared<ui::AlertAction>("OK", ui::AlertActionStyle::Default));
    presentViewController(alert, true, nullptr);
}

void PasswordCreationViewController::cancel() {
    // Posted without the PasswordSavedKey entry that savePW adds, which is how a cancel differs
    // from a save.
    base::NotificationCenter::defaultCenter().post(ClosePasswordCreationViewNotification);
}

bool PasswordCreationViewController::textFieldShouldReturn(ui::TextField& textField) {
    // Return moves on to the next passcode; on the last one it saves, as the save button does.
    if (&textField == oldPassword.get() && updatePassword->becomeFirstResponder()) return true;
    if (&textField == updatePassword.get() && verifyPassword->becomeFirstResponder()) return true;
    textField.resignFirstResponder();
    if (&textField == verifyPassword.get()) savePW();
    return true;
}

void PasswordCreationViewController::hideKeyboardOnTouch() { view()->endEditing(true); }

void PasswordCreationViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                     const ui::IndexPath& indexPath) {
    // Sets the state both ways, so a row hidden earlier shows again once the flag is true. Hiding
    // goes together with the zero height below.
    if (indexPath.row == 0) cell.setHidden(!passwordIsStored());
}

double PasswordCreationViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.row == 0 && !passwordIsStored()) return 0;
    if (indexPath.row == 3) return NoteRowHeight;
    return RowHeight;
}

}  // namespace vko
