/*
 * Runs QA mode's login in two rounds. The identify request goes out through the connectivity
 * manager, and its answer either passes an update offer and the descriptor on or, with a users
 * list, starts the choice of login. That choice ends in a run of the live session, whose answer
 * comes back here, reaches the connection and finally sets off the earlier sessions. A failure in
 * either round ends in the same error toast. The connectivity manager and the toast controller
 * come from the factory during awakening, so that has to happen before a login is attempted.
 */
#include "Norvella/Services/Session/QRNQASessionHandler.h"

#include "Norvella/Services/Conditions/QRNConditionHandler.h"
#include "Norvella/Model/QRNLoginDescriptor.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Network/QRNErrorNames.h"
#include "Norvella/Services/Network/QRNNetworkService.h"
#include "Norvella/Services/Network/QRNUsersIdentifyService.h"
#include "Norvella/Services/Session/QRNLoginToasts.h"
#include "Norvella/Services/Session/QRNOldSessionsHandler.h"
#include "Norvella/Services/Storage/QRNFileManagerService+QRNFileManagerServiceLoginSavingExtension.h"
#include "Norvella/Utility/Categories/NSError+QRNAdditions.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/ThreadChecks.h"

namespace qrn {

di::Requirements QRNQASessionHandler::injectionRequires() {
    using H = QRNQASessionHandler;
    return di::Requirements::inherit<QRNBaseSessionHandler>(
        {di::property("networkService", &H::networkService), di::property("usersService", &H::usersService)});
}

void QRNQASessionHandler::awakeFromInjection() {
    base::assertMainThread();
    // The base set-up comes first, and the steps below then read the condition handler and the
    // factory.
    QRNBaseSessionHandler::awakeFromInjection();
    std::optional<base::Value> conditions;
    if (auto handler = conditionHandler()) conditions = handler->initialConditions();
    if (factory) connectivity = factory->getObject<QRNConnectivityManager>(usersService, conditions);
    // The identify answers arrive through this delegate; without it the login would stop after the
    // request.
    if (connectivity) connectivity->setDelegate(weakAs<QRNConnectivityManagerDelegate>());
    if (factory) toastController = factory->getObject<QRNToastPresenting>();
}

void QRNQASessionHandler::attemptToLogin() {
    base::assertMainThread();
    // The base class's part runs before the request, because an answer with a users list is
    // dropped when there is no live session handle.
    QRNBaseSessionHandler::attemptToLogin();
    if (connectivity) connectivity->performLogin();
}

// ---- The identify answers

void QRNQASessionHandler::sessionDescriptorAvailable(const std::shared_ptr<QRNSessionDescriptor>& descriptor) {
    base::assertMainThread();
    sessionDescriptor = descriptor;
    // The update offer is handled before the connection hears of the descriptor, so the alert or
    // toast is requested ahead of whatever the connection shows.
    if (sessionDescriptorHandler) sessionDescriptorHandler->handleUpdateDescriptorFromSessionDescriptor(descriptor);
    if (auto connection = qaDelegate()) connection->didReceiveInitialSessionDescriptor(*this, descriptor);
}

void QRNQASessionHandler::loginScreenWithUsersList(const std::optional<QRNUserList>&) {
    base::assertMainThread();
    // The list itself is not used here; its arrival only signals that a login can be chosen.
    if (currentSessionHandle()) login();
}

void QRNQASessionHandler::loginFailedWithError(const base::ErrorPtr& error) {
    base::assertMainThread();
    currentSessionHandleFailedToLogin(error);
    if (auto connection = qaDelegate()) connection->sessionHandlerUserIdentifyServiceDidFail(*this);
}

// ---- Choosing the login

void QRNQASessionHandler::login() {
    base::assertMainThread();
    // The order is a priority: a configured default user wins even when a login is stored, and the
    // login screen is the last resort.
    if (settings && settings->defaultUser()) {
        loginAsDefaultUser();
    } else if (fileManagerService && loginDescriptorAvailable(*fileManagerService)) {
        if (toastController)
            toastController->presentToast(createChangeUserToastView(unarchiveLoginDescriptor(*fileManagerService)));
    } else {
        showLoginScreen();
    }
}

void QRNQASessionHandler::loginAsDefaultUser() {
    base::assertMainThread();
    // Takes the same path as a typed login, with an empty password. The default user's login is
    // therefore also archived, and it also needs a connection.
    loginWithUserEmail(settings ? settings->defaultUser() : std::nullopt, std::string());
}

void QRNQASessionHandler::loginUsingExistingLoginDescriptor() {
    base::assertMainThread();
    auto session = currentSessionHandle();
    auto stored = fileManagerService ? unarchiveLoginDescriptor(*fileManagerService) : nullptr;
    // Both are needed, so a stored login that can't be read ends this quietly, with no toast and
    // no login screen.
    if (!session || !stored) return;
    // Goes straight to the session: the login is already stored, and connectivity is not checked
    // again. A stored login without a password is sent as its e-mail and "".
    session->runSessionWithUserEmail(stored->userEmail().value_or(""), stored->password().value_or(""));
}

void QRNQASessionHandler::loginWithUserEmail(const std::optional<std::string>& email,
                                             const std::optional<std::string>& password) {
    base::assertMainThread();
    // A missing connectivity manager counts as no connection. The return comes before the
    // archiving, so a login that was never sent doesn't replace the stored one.
    if (!connectivity || !connectivity->connectionAvailable()) {
        if (auto screen = loginDelegate())
            screen->didFailToLoginWithError(*this, norvellaErrorWithMessage(QRNErrorNoConnection));
        return;
    }
    // Archived before the answer is known, so that a failure can read the attempted login back for
    // its error toast. An absent password stays absent in the archive and becomes "" only in the
    // call to the session.
    if (fileManagerService)
        archiveLoginDescriptor(*fileManagerService, std::make_shared<QRNLoginDescriptor>(email, password));
    if (auto session = currentSessionHandle())
        session->runSessionWithUserEmail(email.value_or(""), password.value_or(""));
}

void QRNQASessionHandler::showLoginScreen() {
    base::assertMainThread();
    if (auto connection = qaDelegate()) connection->shouldLogInWithUsersService(*this, usersService);
}

// ---- The login answers

void QRNQASessionHandler::didReceiveSessionDescriptor(QRNCurrentSession& session,
                                                      const std::shared_ptr<QRNSessionDescriptor>& descriptor) {
    base::assertMainThread();
    QRNBaseSessionHandler::didReceiveSessionDescriptor(session, descriptor);
    if (auto connection = qaDelegate()) connection->didLogInWithSessionDescriptor(*this, descriptor);
    // Comes after the live session's own steps. A second login answer in the same start is
    // harmless to sessions under way, because the resume skips those it already held.
    if (auto earlier = oldSessionsHandler()) earlier->resumeOldSessions();
}

void QRNQASessionHandler::currentSessionHandleFailedToLogin(const base::ErrorPtr& error) {
    base::assertMainThread();
    // Serves both rounds. After a failed identify request this may be a login from an earlier
    // start, or null if none can be read.
    auto stored = fileManagerService ? unarchiveLoginDescriptor(*fileManagerService) : nullptr;
    auto toast = createToastViewForError(error, stored);
    if (toastController) toastController->presentToast(std::move(toast));
}

// ---- Toasts

std::string QRNQASessionHandler::loginInfoText() const { return QRNLoginInfoText(settings); }

QRNToastContent QRNQASessionHandler::createChangeUserToastView(
    const std::shared_ptr<QRNLoginDescriptor>& loginDescriptor) {
    base::assertMainThread();
    // The callbacks may run long after this returns, so they hold the handler weakly and do
    // nothing once it is gone.
    auto weak = weakSelf();
    return QRNMakeChangeUserToast(
        settings, loginDescriptor,
        [weak] {
            if (auto self = weak.lock()) self->showLoginScreen();
        },
        [weak] {
            if (auto self = weak.lock()) self->loginUsingExistingLoginDescriptor();
        });
}

QRNToastContent QRNQASessionHandler::createToastViewForError(
    const base::ErrorPtr& error, const std::shared_ptr<QRNLoginDescriptor>& loginDescriptor) {
    base::assertMainThread();
    auto weak = weakSelf();
    return QRNMakeLoginErrorToast(error, loginDescriptor, settings, fileManagerService, [weak] {
        if (auto self = weak.lock()) self->showLoginScreen();
    });
}

void QRNQASessionHandler::showToastMessage(const std::string& message) {
    base::assertMainThread();
    // Without a toast controller the message is dropped.
    if (toastController) toastController->presentToast(QRNToastContent(QRNToastStyleNormal, message));
}

void QRNQASessionHandler::showErrorToastMessage(const std::string& message) {
    base::assertMainThread();
    if (toastController) toastController->showErrorToastWithMessage(message);
}

}  // namespace qrn
