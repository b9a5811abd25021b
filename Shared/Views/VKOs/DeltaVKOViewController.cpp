/*
 * Runs the form that adds or edits one appliance. Save checks the entry, then tries it against the
 * appliance on a throwaway record in an in-memory store, and only a successful refresh is copied
 * into the real record, listed and saved. The password is the exception: the logon reads it from
 * the keychain, so it is written there first and put back if the attempt fails. Cancel cannot stop
 * a running attempt; it sets a flag that both outcomes read when they arrive on the main thread.
 */
#include "Shared/Views/VKOs/DeltaVKOViewController.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/Keychain.h"
#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/NavigationItem.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/TableView.h"
#include "Shared/Application/CoreDataStack.h"
#include "Shared/Application/UIColor+Tarno.h"
#include "Shared/Application/UIFont+System.h"
#include "Shared/Application/VKOLog.h"
#include "Shared/Controllers/REST/ApplianceError.h"
#include "Shared/Controllers/REST/RESTHandler.h"
#include "Shared/Views/FormRows.h"
#include "Shared/Views/HideKeyboardTap.h"
#include "Shared/Views/VKOs/ApplianceRefresh.h"
#include "Shared/Views/VKOs/VKOListViewController.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cmath>
#include <cctype>

namespace vko {

namespace {

// Walks the name label by label: each has 1 to 63 letters, digits or hyphens and neither starts
// nor ends with a hyphen. "nas-1.local" passes; "nas..local" fails on its empty middle label.
bool isHostName(const std::string& name) {
    // The empty check also protects the back() call below.
    if (name.empty() || name.size() > 253) return false;
    std::string_view rest(name);
    // One closing dot is allowed, as in "nas.local."; with two, the last label comes out empty and
    // the name is refused.
    if (rest.back() == '.') rest.remove_suffix(1);
    std::string_view last;
    while (true) {
        size_t dot = rest.find('.');
        // Without a further dot, find gives npos and substr takes all that is left, so the last
        // label goes through the same checks.
        std::string_view label = rest.substr(0, dot);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        // unsigned char matters: isalnum is undefined for negative values, which bytes outside
        // ASCII can be in a plain char.
        for (unsigned char c : label) {
            if (!std::isalnum(c) && c != '-') return false;
        }
        last = label;
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    // An all-digit last label is an IPv4 address or nothing ("999.1.1.1" is no name).
    return !std::all_of(last.begin(), last.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

bool isApplianceAddress(const std::string& address) {
    std::string bare = address;
    if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']') {
        bare = bare.substr(1, bare.size() - 2);
        in6_addr v6{};
        return inet_pton(AF_INET6, bare.c_str(), &v6) == 1;
    }
    in_addr v4{};
    in6_addr v6{};
    if (inet_pton(AF_INET, bare.c_str(), &v4) == 1 || inet_pton(AF_INET6, bare.c_str(), &v6) == 1) return true;
    return isHostName(bare);
}

// One Save's verification: the copy it runs on, and what the keychain held for the address before.
struct DeltaVKOViewController::Verification {
    VKOPtr candidate;
    std::string address;
    std::string password;
    // Empty when the address had no item, in which case restoring means deleting.
    std::optional<std::string> previousPassword;

    // The keychain item of the address as it was before this verification wrote it.
    void restorePassword() const {
        // Undoes only its own write: if the item no longer holds this attempt's password,
        // something else has written it since, and that value stays.
        if (sys::Keychain::passwordForService(AppliancePasswordService, address) != password) return;
        if (previousPassword) {
            sys::Keychain::setPassword(*previousPassword, AppliancePasswordService, address);
        } else {
            sys::Keychain::deletePasswordForService(AppliancePasswordService, address);
        }
    }
};

DeltaVKOViewController::DeltaVKOViewController() : ui::TableViewController(ui::TableViewStyle::Plain) {
    nameField = std::make_shared<ui::TextField>();
    addressField = std::make_shared<ui::TextField>();
    usernameField = std::make_shared<ui::TextField>();
    passwordField = std::make_shared<ui::TextField>();
    passwordField->setSecureTextEntry(true);
    addressField->setKeyboardType(ui::KeyboardType::ASCIICapable);
    setStaticSections({{std::nullopt,
                        {textFieldRow(nameField, "Name"), textFieldRow(addressField, "Address"),
                         textFieldRow(usernameField, "User ID"), textFieldRow(passwordField, "Password")}}});
    // Correction or automatic capitals would alter host names, user IDs and passwords, which have
    // to arrive exactly as typed.
    for (const auto& field : {nameField, addressField, usernameField, passwordField}) {
        field->setAutocorrectionType(ui::TextAutocorrectionType::No);
        field->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    }
}

void DeltaVKOViewController::viewDidLoad() {
    VKOLog("DeltaVKOViewController instantiation");
    auto table = tableView();
    double width = ui::Screen::mainScreen()->bounds().size.width;
    table->setFrame({0, 0, width, VKOListViewController::SheetHeight});
    table->setSeparatorInset({0, 10, 0, 15});
    table->setScrollEnabled(false);
    table->setRowHeight(RowHeight);
    auto self = std::static_pointer_cast<DeltaVKOViewController>(shared_from_this());
    // The bar's buttons and the tap handler hang on this screen's own views, so they get a weak
    // pointer; a strong one would form a cycle.
    auto weak = weakAs<DeltaVKOViewController>();
    auto fieldDelegate = std::dynamic_pointer_cast<ui::TextFieldDelegate>(self);
    for (const auto& field : {nameField, addressField, usernameField, passwordField}) field->setDelegate(fieldDelegate);

    navigationBar = formSheetBar(
        width, BarHeight, "Add VKO",
        [weak] {
            if (auto editor = weak.lock()) editor->cancel();
        },
        [weak] {
            if (auto editor = weak.lock()) editor->saveVKO();
        });
    table->setTableHeaderView(navigationBar);

    auto footer = std::make_shared<ui::View>(gfx::Rect{0, 0, width, StatusHeight});
    // Two lines: some descriptions (a refused certificate's) are longer than one.
    statusLabel = std::make_shared<ui::Label>(gfx::Rect{15, 1, width - 30, StatusHeight - 2});
    statusLabel->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    statusLabel->setFont(systemFontOfSize(13));
    statusLabel->setNumberOfLines(2);
    statusLabel->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    statusLabel->setTextAlignment(gfx::TextAlignment::Center);
    footer->addSubview(statusLabel);
    table->setTableFooterView(footer);

    // Whoever opens the form for editing has to set vko before the view loads, as the title and
    // the field contents are taken from it only here.
    if (vko) {
        navigationBar->topItem()->setTitle("Edit VKO");
        nameField->setText(vko->name().value_or(""));
        addressField->setText(vko->address().value_or(""));
        usernameField->setText(vko->username().value_or(""));
        passwordField->setText(vko->password().value_or(""));
    } else {
        hasCreated = false;
        creatingInstance = true;
    }
    addHideKeyboardTap(view(), [weak] {
        if (auto editor = weak.lock()) editor->hideKeyboardOnTouch();
    });
}

// Tests for emptiness only; the form of the address is checked separately in saveVKO.
bool DeltaVKOViewController::fieldsValidate() {
    return !nameField->text().empty() && !addressField->text().empty() && !usernameField->text().empty() &&
           !passwordField->text().empty();
}

void DeltaVKOViewController::setFieldsEnabled(bool enabled) {
    for (const auto& field : {nameField, addressField, usernameField, passwordField}) field->setEnabled(enabled);
}

// Clearing errorShowing_ means that typing will not hide a progress message. The notification
// announces the status line; showStatusWithError posts none and relies on saveVKO having shown
// "verifying..." first.
void DeltaVKOViewController::showStatusWithMessage(const std::string& message) {
    errorShowing_ = false;
    statusLabel->setTextColor(gfx::Color::darkGrayColor());
    statusLabel->setText(message);
    statusLabel->setAccessibilityLabel(message);
    base::NotificationCenter::defaultCenter().post(StatusWillShowNotification);
}

// Ends an attempt for the user: the fields that saveVKO locked can be edited again, and the next
// keystroke hides the error.
void DeltaVKOViewController::showStatusWithError(const std::string& message) {
    statusLabel->setTextColor(errorRed());
    statusLabel->setText(message);
    statusLabel->setAccessibilityLabel(message);
    errorShowing_ = true;
    setFieldsEnabled(true);
}

// The first edit after an error asks for the status line to be hidden. The flag is cleared with
// it, so further keystrokes post nothing. The edit itself is always let through.
bool DeltaVKOViewController::shouldChangeCharactersInRange(ui::TextField&, base::TextRange, const std::string&) {
    if (errorShowing_) {
        errorShowing_ = false;
        base::NotificationCenter::defaultCenter().post(StatusShouldHideNotification);
    }
    return true;
}

void DeltaVKOViewController::saveVKO() {
    view()->endEditing(true);
    // Locked while the attempt runs, so the fields keep showing the entry being verified.
    setFieldsEnabled(false);
    showStatusWithMessage("verifying...");
    // Everything is checked before anything is written: a refused entry leaves the record, the list
    // and the keychain as they were.
    if (!fieldsValidate()) {
        showStatusWithError("Please enter all fields");
        return;
    }
    const std::string address = addressField->text();
    if (!isApplianceAddress(address)) {
        showStatusWithError("Please enter a host name or an IP address");
        return;
    }
    // The edited record is left out, so saving it with its address unchanged is no clash. When a
    // new one is added vko is null, and every listed record counts.
    if (addressInUseByOther(address, vko)) {
        showStatusWithError("VKO has already been added");
        return;
    }
    // Made on the first Save and kept for later ones. Candidates live only in this context, so a
    // failed attempt leaves nothing in the real store.
    if (!scratch_) scratch_ = sys::ManagedObjectContext::openInMemory(managedObjectModel());
    auto verification = std::make_shared<Verification>();
    verification->candidate = scratch_->insertNewObject<VKO>(VKO::EntityName);
    verification->candidate->setName(nameField->text());
    verification->candidate->setAddress(address);
    verification->candidate->setUsername(usernameField->text());
    // An edited demo appliance stays the demo, answered from the bundle.
    verification->candidate->setDemo(vko ? vko->demo().value_or(0) : 0);
    verification->address = address;
    verification->password = passwordField->text();
    // Has to be read before setPassword below overwrites the item, or restorePassword would have
    // only the new password to put back.
    verification->previousPassword = sys::Keychain::passwordForService(AppliancePasswordService, address);
    // The logon reads the password from the address's keychain item.
    verification->candidate->setPassword(verification->password);

    // A strong pointer on purpose: the form may be closed while the chain runs, and it has to live
    // until the outcome arrives, so that the keychain is still put right.
    auto self = std::static_pointer_cast<DeltaVKOViewController>(shared_from_this());
    startRefreshChain(RESTHandler::sharedInstance(), verification->candidate)
        .thenOnMain([self, verification](const std::string&) { self->verificationSucceeded(verification); },
                    [self, verification](const promise::Reason& reason) {
                        self->verificationFailed(verification, reason.description(), failureDescription(reason));
                    });
}

// Runs on the main thread once logon, feeds and counts are done. Up to this point the real record
// is untouched; from here the candidate's values are copied into it.
void DeltaVKOViewController::verificationSucceeded(const std::shared_ptr<Verification>& verification) {
    const auto& candidate = verification->candidate;
    // With nullptr as the exception, every listed record counts. Cancelling an edit that kept its
    // address therefore restores the earlier password, while an address no record uses loses both
    // its password and its token.
    if (cancelled_) {
        // Nothing of a cancelled entry stays behind: no record, no password of its own.
        if (addressInUseByOther(verification->address, nullptr)) {
            verification->restorePassword();
        } else {
            removeKeychainItemsUnlessShared(verification->address, nullptr);
        }
        return;
    }
    auto context = managedObjectContext();
    if (!context) {
        // No store this run (another program holds it): nothing would outlive the run.
        verification->restorePassword();
        showStatusWithMessage("the list of appliances is in use elsewhere, nothing can be saved");
        return;
    }
    showStatusWithMessage("gathering data...");
    VKOLog("VKOListViewController: Parsing mcvi");
    VKOLog("VKOListViewController: Parsing version");
    // The record is made once per form. A further Save finds hasCreated set and updates the same
    // record instead of inserting a second one.
    if (!hasCreated && creatingInstance) {
        vko = context->insertNewObject<VKO>(VKO::EntityName);
        vko->setDemo(0);
        hasCreated = true;
    }
    if (!vko) return;
    // Read before setAddress replaces it, as the keychain clean-up below needs the old value.
    auto earlierAddress = vko->address();
    vko->setName(candidate->name());
    vko->setAddress(candidate->address());
    vko->setUsername(candidate->username());
    // The refresh chain leaves the version out, so it is worked out here from the feed the
    // candidate brought.
    vko->setVersion(versionFromManagementConsole(*candidate));
    vko->setRestData(candidate->restData());
    vko->setNumMSErrors(candidate->numMSErrors());
    vko->setNumMSLEDs(candidate->numMSLEDs());
    vko->setIsOnline(candidate->isOnline());
    vko->setCompletedFetch(true);
    // Runs after the record has taken its new address. Changing "nas1" to "nas2" drops the items
    // of "nas1", unless another listed record still uses that address.
    if (earlierAddress && *earlierAddress != verification->address)
        removeKeychainItemsUnlessShared(*earlierAddress, vko);
    auto client = RESTHandler::sharedInstance();
    auto list = client->vkoList();
    // An edited record is already in the list and must not appear twice; only a new one is
    // appended.
    if (std::find(list.begin(), list.end(), vko) == list.end()) {
        list.push_back(vko);
        client->setVkoList(list);
    }
    // Saving comes after the last change to the record and before the notifications, so listeners
    // find it complete, listed and stored.
    context->save();
    postFetchDidEnd();
    base::NotificationCenter::defaultCenter().post(CloseDeltaVKONotification);
}

// The password is put back before the cancelled check, so a cancelled form cleans up too and
// merely skips the message. The log gets the raw reason, the user the description.
void DeltaVKOViewController::verificationFailed(const std::shared_ptr<Verification>& verification,
                                                const std::string& reason, const std::string& description) {
    verification->restorePassword();
    VKOLog("Error: %@ - > %@", reason, std::string("saveVKO:"));
    if (cancelled_) return;
    showStatusWithError(description);
}

void DeltaVKOViewController::cancel() {
    // A record is only made once its entry answered, and is then listed and saved at once, so
    // Cancel has no unlisted record to drop: it stops what still runs from writing anything.
    cancelled_ = true;
    base::NotificationCenter::defaultCenter().post(CloseDeltaVKONotification);
}

bool DeltaVKOViewController::textFieldShouldReturn(ui::TextField& textField) {
    textField.resignFirstResponder();
    return true;
}

// Fits the four rows between the form's bar and the keyboard. A height of 0 means no keyboard and
// brings back the normal row height.
void DeltaVKOViewController::keepAboveKeyboard(double keyboardHeight) {
    auto table = tableView();
    double visible = table->bounds().height() - keyboardHeight;
    double rows = RowHeight;
    // A screen too short for the form and the keyboard: the rows give up height, so that every
    // field stays above the keyboard and the form's own bar in sight.
    if (keyboardHeight > 0 && BarHeight + 4 * RowHeight > visible) {
        // With 150 points left below the bar, each row gets floor(150 / 4) = 37. Rounding down
        // keeps the sum within the space, but MinimumRowHeight wins when the share is smaller.
        rows = std::max(MinimumRowHeight, std::floor((visible - BarHeight) / 4));
    }
    // The height is set only when it differs, so repeated keyboard reports do not disturb the
    // table.
    if (table->rowHeight() != rows) table->setRowHeight(rows);
}

void DeltaVKOViewController::hideKeyboardOnTouch() { view()->endEditing(true); }

}  // namespace vko
