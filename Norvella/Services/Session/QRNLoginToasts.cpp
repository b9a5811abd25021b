/*
 * Builds the two toasts shown around a QA login and returns them by value, with text, hint and
 * callbacks already set. Nothing is displayed here: control comes back later through the
 * callbacks, which call the functions the caller passed in. The change-user toast needs both its
 * callbacks to work as a pair, since a tap must stop the login that hiding would otherwise start.
 * The error toast acts while it is built when the credentials were refused.
 */
#include "Norvella/Services/Session/QRNLoginToasts.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Network/QRNErrorNames.h"
#include "Norvella/Services/Storage/QRNFileManagerService+QRNFileManagerServiceLoginSavingExtension.h"
#include "Platform/Foundation/Format.h"

namespace qrn {

// The result still holds its %@ placeholder, which the caller fills with the e-mail. Null settings
// count as not beta.
std::string QRNLoginInfoText(const std::shared_ptr<QRNPrivateSetting>& settings) {
    return QRNLocalizedString(settings && settings->betaEnabled() ? "Logging in to BETA as %@."
                                                                  : "Logging in to Norvella as %@.");
}

QRNToastContent QRNMakeChangeUserToast(const std::shared_ptr<QRNPrivateSetting>& settings,
                                       const std::shared_ptr<QRNLoginDescriptor>& loginDescriptor,
                                       std::function<void()> showLoginScreen,
                                       std::function<void()> loginWithStoredLogin) {
    QRNToastContent toast(QRNToastStyleNormal);
    toast.promptText =
        base::format(QRNLoginInfoText(settings), loginDescriptor ? loginDescriptor->userEmail() : std::nullopt);
    toast.hintText = QRNLocalizedString("Tap here to change user.");
    // Its hiding follows a tap too: a tester who asked for another user must not be logged in as
    // the stored one. The hide callback runs at every hiding, the login only once.
    auto changingUser = std::make_shared<bool>(false);
    // Both flags live on the heap because the callbacks outlive this function and copies of them
    // must still share one state.
    auto loginStarted = std::make_shared<bool>(false);
    toast.selectionCallbackBlock = [changingUser, showLoginScreen = std::move(showLoginScreen)] {
        *changingUser = true;
        if (showLoginScreen) showLoginScreen();
    };
    toast.toastDidHideCallbackBlock = [changingUser, loginStarted, login = std::move(loginWithStoredLogin)] {
        // A tap and then a hide finds changingUser true and logs nobody in; two hides without a
        // tap log in at the first and return here at the second.
        if (*changingUser || *loginStarted) return;
        *loginStarted = true;
        if (login) login();
    };
    return toast;
}

QRNToastContent QRNMakeLoginErrorToast(const base::ErrorPtr& error,
                                       const std::shared_ptr<QRNLoginDescriptor>& loginDescriptor,
                                       const std::shared_ptr<QRNPrivateSetting>& settings,
                                       const std::shared_ptr<QRNFileManagerService>& fileManagerService,
                                       std::function<void()> showLoginScreen) {
    QRNToastContent toast(QRNToastStyleError);
    const auto name = qrn_errorMessage(error);
    // An error without a server name gives a bare error toast with no text set.
    if (!name) return toast;
    if (*name == QRNErrorBadCredentials) {
        toast.promptText = base::format(QRNLocalizedString(QRNErrorBadCredentials),
                                        loginDescriptor ? loginDescriptor->userEmail() : std::nullopt);
        toast.hintText = QRNLocalizedString("Tap here to try again.");
        // This runs as the toast is built, so the stored login goes even if the toast is never
        // tapped.
        if (fileManagerService) removeLoginDescriptor(*fileManagerService);
        toast.selectionCallbackBlock = std::move(showLoginScreen);
    } else if (qrn_isKnownNorvellaError(error)) {
        toast.promptText = QRNLocalizedString(*name);
    } else {
        // Any other named error is presented as a connection problem, with the server's URL.
        toast.promptText = base::format(QRNLocalizedString("Cannot connect to server '%@' please check connectivity."),
                                        settings ? settings->serverURL() : std::nullopt);
    }
    return toast;
}

}  // namespace qrn
