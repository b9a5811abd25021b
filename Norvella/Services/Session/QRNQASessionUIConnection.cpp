/*
 * Passes calls both ways between a session handler and a UI handler. Once injected, the object
 * registers itself as the delegate of both; session callbacks then choose screens, and a login
 * attempt from a screen goes back to the session handler once that screen has become its login
 * delegate. A chosen test cycle takes a third way, through the factory to the current session. A
 * missing partner turns the calls meant for it into no-ops.
 */
#include "Norvella/Services/Session/QRNQASessionUIConnection.h"

#include "Norvella/Services/Network/QRNUsersIdentifyService.h"
#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Services/Network/QRNAuthenticationService.h"
#include "Platform/Foundation/ThreadChecks.h"

namespace qrn {

di::Requirements QRNQASessionHandlerUIConnection::injectionRequires() {
    return {di::property("factory", &QRNQASessionHandlerUIConnection::factory)};
}

void QRNQASessionHandlerUIConnection::awakeFromInjection() {
    base::assertMainThread();
    // Both partners are owned by this object, so they get only weak references back; strong ones
    // would form a cycle that is never freed.
    if (uiHandler_) uiHandler_->setDelegate(weakAs<QRNUIHandlingDelegate>());
    if (sessionHandler_) sessionHandler_->setDelegate(weakAs<QRNSessionHandlingDelegate>());
}

void QRNQASessionHandlerUIConnection::shouldLogInWithUsersService(
    QRNSessionHandling&, const std::shared_ptr<QRNUsersIdentifyService>& usersService) {
    base::assertMainThread();
    if (!uiHandler_) return;
    // A null service, an absent list and an empty list all end at the login screen; a list of one
    // user already gets the table.
    const auto* users = usersService && usersService->users() ? &*usersService->users() : nullptr;
    if (users && !users->empty())
        uiHandler_->showLoginTableViewWithUsers(*users);
    else
        uiHandler_->showLoginScreen();
}

void QRNQASessionHandlerUIConnection::didReceiveInitialSessionDescriptor(
    QRNSessionHandling&, const std::shared_ptr<QRNSessionDescriptor>& descriptor) {
    base::assertMainThread();
    if (!uiHandler_) return;
    // Without a descriptor both setters still run, with null.
    uiHandler_->setWelcomeMessage(descriptor ? descriptor->welcomeMessage : nullptr);
    uiHandler_->setEndpointProvider(descriptor);
}

void QRNQASessionHandlerUIConnection::didLogInWithSessionDescriptor(
    QRNSessionHandling&, const std::shared_ptr<QRNSessionDescriptor>& descriptor) {
    base::assertMainThread();
    if (!uiHandler_) return;
    if (descriptor && !descriptor->testCycles.empty()) uiHandler_->showTestCyclesScreen(descriptor->testCycles);
    // Asked for after the cycles screen, and also when there are no cycles to show.
    uiHandler_->showTutorialIfNecessary();
}

void QRNQASessionHandlerUIConnection::sessionHandlerUserIdentifyServiceDidFail(QRNSessionHandling&) {
    base::assertMainThread();
    if (uiHandler_) uiHandler_->showOfflineTestCycleScreen();
}

void QRNQASessionHandlerUIConnection::testCycleSelected(const std::shared_ptr<QRNTestCycle>& testCycle) {
    base::assertMainThread();
    // Looked up at each selection instead of being kept, so no session is held here between calls.
    auto session = factory ? factory->getObject<QRNCurrentSession>() : nullptr;
    if (session) session->setTestCycle(testCycle);
}

void QRNQASessionHandlerUIConnection::makeLoginDelegate(const base::ObjectPtr& loginViewController) {
    // An object that is not a QRNLoginDelegate casts to null, which leaves the handler without a
    // login delegate. The handler takes a weak pointer, so this does not keep the screen alive.
    if (sessionHandler_)
        sessionHandler_->setLoginDelegate(std::dynamic_pointer_cast<QRNLoginDelegate>(loginViewController));
}

void QRNQASessionHandlerUIConnection::attemptToLoginWithEmail(const base::ObjectPtr& loginViewController,
                                                              const std::optional<std::string>& email,
                                                              const std::optional<std::string>& password) {
    base::assertMainThread();
    // Set before the login starts, so that even a result reported during the call below finds the
    // right screen.
    makeLoginDelegate(loginViewController);
    if (sessionHandler_) sessionHandler_->loginWithUserEmail(email, password);
}

void QRNQASessionHandlerUIConnection::credentialsLoginViewControllerAttemptToLoginAsAnonymousUser(
    const base::ObjectPtr& loginViewController) {
    base::assertMainThread();
    makeLoginDelegate(loginViewController);
    if (sessionHandler_) sessionHandler_->loginWithUserEmail(std::string(QRNAnonymousUserEmail), std::string());
}

}  // namespace qrn
