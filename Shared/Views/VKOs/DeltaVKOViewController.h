#pragma once
// DeltaVKOViewController: the form that adds an appliance or edits one (scene "deltaVKO"): name,
// address, user ID and password, shown by the appliance list as a sheet. Save checks the fields
// and that no other appliance has the address, then verifies the entry with the list's refresh
// chain (logon, feeds, counting, version); only an appliance that answered is written, listed and
// saved, and the sheet closes. Until then the record keeps what it had: the chain runs on a copy,
// and the password stored for the new address is put back when the verification fails or the
// editor was cancelled meanwhile. A status line under the fields tells what happens; the list
// sizes the sheet for it ("StatusWillShow", "StatusShouldHide") and closes it ("CloseDeltaVKO").
// An error stays in sight, with the fields open to mend the entry, until one of them is changed.

#include "Platform/Services/ManagedObjectContext.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/NavigationBar.h"
#include "Platform/UIKit/TableViewController.h"
#include "Platform/UIKit/TextField.h"
#include "Shared/Controllers/REST/VKO.h"

#include <memory>
#include <optional>
#include <string>

namespace vko {

// A host name, an IPv4 address or an IPv6 address (bare or in brackets); nothing else (no path,
// user, port or spaces).
bool isApplianceAddress(const std::string& address);

class DeltaVKOViewController : public ui::TableViewController, public ui::TextFieldDelegate {
public:
    static constexpr const char* SceneIdentifier = "deltaVKO";
    static constexpr double BarHeight = 44;
    static constexpr double RowHeight = 44;
    // The least a row gives up to the keyboard on a short screen.
    static constexpr double MinimumRowHeight = 32;
    static constexpr double StatusHeight = 42;

    DeltaVKOViewController();

    // The appliance edited; none for a new one.
    VKOPtr vko;

    void viewDidLoad() override;

    void saveVKO();
    void cancel();
    bool fieldsValidate();
    void hideKeyboardOnTouch();
    bool textFieldShouldReturn(ui::TextField& textField) override;
    // A change to a field puts an error shown away: it no longer says what is in the fields.
    bool shouldChangeCharactersInRange(ui::TextField& textField, base::TextRange range,
                                       const std::string& replacement) override;
    void showStatusWithMessage(const std::string& message);
    void showStatusWithError(const std::string& message);
    // The sheet's bottom that long is under the keyboard (0: none): on a short screen the rows
    // then give up height until the fields fit above it.
    void keepAboveKeyboard(double keyboardHeight);

    bool hasCreated = false;
    bool creatingInstance = false;
    std::shared_ptr<ui::TextField> nameField;
    std::shared_ptr<ui::TextField> addressField;
    std::shared_ptr<ui::TextField> usernameField;
    std::shared_ptr<ui::TextField> passwordField;
    std::shared_ptr<ui::NavigationBar> navigationBar;
    std::shared_ptr<ui::Label> statusLabel;

private:
    struct Verification;
    void setFieldsEnabled(bool enabled);
    void verificationSucceeded(const std::shared_ptr<Verification>& verification);
    void verificationFailed(const std::shared_ptr<Verification>& verification, const std::string& reason,
                            const std::string& description);

    bool cancelled_ = false;
    bool errorShowing_ = false;
    // The copies that verifications run on.
    std::shared_ptr<sys::ManagedObjectContext> scratch_;
};

}  // namespace vko
