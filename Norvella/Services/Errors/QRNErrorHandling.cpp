/*
 * Reduces an error to the server name in its user info, then logs it or shows it as a toast. The
 * callback is the caller's next step, so both handlers run it or pass it on.
 */
#include "Norvella/Services/Errors/QRNErrorHandling.h"

#include "Norvella/Utility/Categories/NSError+QRNAdditions.h"
#include "Platform/Foundation/Log.h"

namespace qrn {

std::optional<std::string> QRNServerErrorName(const base::Error& error) {
    if (error.domain() != QRNErrorDomain) return std::nullopt;
    return base::stringFor(error.userInfo(), QRNErrorMessage);
}

void QRNSilentErrorHandler::handleError(const base::ErrorPtr& error, std::function<void()> callback) {
    if (error) base::logf("%@", QRNServerErrorName(*error));
    if (callback) callback();
}

void QRNErrorHandler::handleError(const base::ErrorPtr& error, std::function<void()> callback) {
    // With no toast there would be no hiding to wait for, so the callback runs here instead of
    // being lost.
    if (!error || !toastController) {
        if (callback) callback();
        return;
    }
    // The message alone: it takes no touches, so only its display time hides it.
    const auto name = QRNServerErrorName(*error);
    QRNToastContent toast(QRNToastStyleError, name);
    toast.accessibilityLabel = name;
    toast.userInteractionEnabled = false;
    // Set before presenting, because the toast is moved into the controller.
    toast.toastDidHideCallbackBlock = std::move(callback);
    toastController->presentToast(std::move(toast));
}

}  // namespace qrn
