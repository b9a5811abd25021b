/*
 * Picks how a QA login should proceed and hands the choice to its delegate, which does the actual
 * login. The choice comes either at once or later from a toast's callback, so both the delegate
 * and this handler are reached through weak pointers that are checked at call time. A failed login
 * ends in an error toast that also offers the way to the login screen.
 */
#include "Norvella/Services/Session/QRNQALoginHandler.h"

#include "Norvella/Services/Session/QRNLoginToasts.h"
#include "Norvella/Services/Storage/QRNFileManagerService+QRNFileManagerServiceLoginSavingExtension.h"

namespace qrn {

di::Requirements QRNQALoginHandler::injectionRequires() {
    using H = QRNQALoginHandler;
    return {di::property("toastController", &H::toastController),
            di::property("fileManagerService", &H::fileManagerService), di::property("settings", &H::settings)};
}

std::function<void()> QRNQALoginHandler::showLoginScreenBlock() {
    auto weak = weakAs<QRNQALoginHandler>();
    return [weak] {
        auto self = weak.lock();
        if (auto receiver = self ? self->delegate() : nullptr) receiver->loginHandlerShowLoginScreen();
    };
}

void QRNQALoginHandler::attemptToLogin() {
    // The first match decides. With a default user set but no delegate nothing happens at all; the
    // stored login is not tried instead.
    auto receiver = delegate();
    if (settings && settings->defaultUser()) {
        if (receiver) receiver->loginHandlerAttemptToLoginAsDefaultUser();
    } else if (fileManagerService && loginDescriptorAvailable(*fileManagerService)) {
        if (toastController)
            toastController->presentToast(createChangeUserToastView(unarchiveLoginDescriptor(*fileManagerService)));
    } else if (receiver) {
        receiver->loginHandlerShowLoginScreen();
    }
}

void QRNQALoginHandler::currentSessionHandleFailedToLogin(const base::ErrorPtr& error) {
    // Without a file manager the stored login is null, and the error toast is still built and
    // shown.
    auto stored = fileManagerService ? unarchiveLoginDescriptor(*fileManagerService) : nullptr;
    auto toast = createToastViewForError(error, stored);
    if (toastController) toastController->presentToast(std::move(toast));
}

QRNToastContent QRNQALoginHandler::createChangeUserToastView(
    const std::shared_ptr<QRNLoginDescriptor>& loginDescriptor) {
    auto weak = weakAs<QRNQALoginHandler>();
    // The first callback leads to the login screen, the second to the stored login.
    return QRNMakeChangeUserToast(settings, loginDescriptor, showLoginScreenBlock(), [weak] {
        auto self = weak.lock();
        if (auto receiver = self ? self->delegate() : nullptr)
            receiver->loginHandlerAttemptToLoginUsingExistingLoginDescriptor();
    });
}

QRNToastContent QRNQALoginHandler::createToastViewForError(const base::ErrorPtr& error,
                                                           const std::shared_ptr<QRNLoginDescriptor>& loginDescriptor) {
    return QRNMakeLoginErrorToast(error, loginDescriptor, settings, fileManagerService, showLoginScreenBlock());
}

std::string QRNQALoginHandler::loginInfoText() const { return QRNLoginInfoText(settings); }

}  // namespace qrn
