#include "Norvella/Services/Session/QRNLoginToasts.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Network/QRNErrorNames.h"
#include "Norvella/Services/Storage/QRNFileManagerService+QRNFileManagerServiceLoginSavingExtension.h"
#include "Platform/Foundation/Format.h"

namespace qrn {

std::string QRNLoginInfoText(const std::shared_ptr<QRNPrivateSetting>& settings) {
    return QRNLocalizedString(settings && settings->betaEnabled() ? "Logging in to BETA as %@."
                                                                  : "Logging in to Norvella as %@.");
}

std::shared_ptr<QRNToastView> QRNMakeChangeUserToast(const std::shared_ptr<QRNPrivateSetting>& settings,
                                                     const std::shared_ptr<QRNLoginDescriptor>& loginDescriptor,
                                                     std::function<void()> showLoginScreen,
                                                     std::function<void()> loginWithStoredLogin) {
    auto toast = std::make_shared<QRNToastView>(QRNToastStyleNormal);
    toast->setPromptText(
        base::format(QRNLoginInfoText(settings), loginDescriptor ? loginDescriptor->userEmail() : std::nullopt));
    toast->setHintText(QRNLocalizedString("Tap here to change user."));
    // Its hiding follows a tap too: a tester who asked for another user must not be logged in as
    // the stored one. The hide callback runs at every hiding, the login only once.
    auto changingUser = std::make_shared<bool>(false);
    auto loginStarted = std::make_shared<bool>(false);
    toast->setSelectionCallbackBlock([changingUser, showLoginScreen = std::move(showLoginScreen)] {
        *changingUser = true;
        if (showLoginScreen) showLoginScreen();
    });
    toast->setToastDidHideCallbackBlock([changingUser, loginStarted, login = std::move(loginWithStoredLogin)] {
        if (*changingUser || *loginStarted) return;
        *loginStarted = true;
        if (login) login();
    });
    return toast;
}

std::shared_ptr<QRNToastView> QRNMakeLoginErrorToast(const base::ErrorPtr& error,
                                                     const std::shared_ptr<QRNLoginDescriptor>& loginDescriptor,
                                                     const std::shared_ptr<QRNPrivateSetting>& settings,
                                                     const std::shared_ptr<QRNFileManagerService>& fileManagerService,
                                                     std::function<void()> showLoginScreen) {
    auto toast = std::make_shared<QRNToastView>(QRNToastStyleError);
    const auto name = qrn_errorMessage(error);
    if (!name) return toast;
    if (*name == QRNErrorBadCredentials) {
        toast->setPromptText(base::format(QRNLocalizedString(QRNErrorBadCredentials),
                                          loginDescriptor ? loginDescriptor->userEmail() : std::nullopt));
        toast->setHintText(QRNLocalizedString("Tap here to try again."));
        if (fileManagerService) removeLoginDescriptor(*fileManagerService);
        toast->setSelectionCallbackBlock(std::move(showLoginScreen));
    } else if (qrn_isKnownNorvellaError(error)) {
        toast->setPromptText(QRNLocalizedString(*name));
    } else {
        toast->setPromptText(base::format(QRNLocalizedString("Cannot connect to server '%@' please check connectivity."),
                                          settings ? settings->serverURL() : std::nullopt));
    }
    return toast;
}

}  // namespace qrn
