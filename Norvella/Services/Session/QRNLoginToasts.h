#pragma once
// The toasts of QA mode's login, shared by the QA session handler and the stand-alone login
// handler: the change-user toast in front of the stored login, and the error toast of a failed
// identify or login.

#include "Norvella/Model/QRNLoginDescriptor.h"
#include "Norvella/Model/Settings/QRNSetting.h"
#include "Norvella/Services/Screens/QRNToastPresenting.h"
#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Platform/Foundation/Error.h"

#include <functional>
#include <memory>
#include <string>

namespace qrn {

// "Logging in to BETA as %@." with the beta server, else "Logging in to Norvella as %@.".
std::string QRNLoginInfoText(const std::shared_ptr<QRNPrivateSetting>& settings);

// A normal toast naming the stored login's e-mail. A tap runs `showLoginScreen` and cancels the
// automatic login; otherwise `loginWithStoredLogin` runs once, when the toast hides.
QRNToastContent QRNMakeChangeUserToast(const std::shared_ptr<QRNPrivateSetting>& settings,
                                       const std::shared_ptr<QRNLoginDescriptor>& loginDescriptor,
                                       std::function<void()> showLoginScreen,
                                       std::function<void()> loginWithStoredLogin);

// An error toast whose text follows the error's server name. "BAD_CREDENTIALS" also removes the
// stored login (so the next start asks again) and offers the login screen on a tap.
QRNToastContent QRNMakeLoginErrorToast(const base::ErrorPtr& error,
                                       const std::shared_ptr<QRNLoginDescriptor>& loginDescriptor,
                                       const std::shared_ptr<QRNPrivateSetting>& settings,
                                       const std::shared_ptr<QRNFileManagerService>& fileManagerService,
                                       std::function<void()> showLoginScreen);

}  // namespace qrn
