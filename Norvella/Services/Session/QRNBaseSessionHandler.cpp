/*
 * Drives the live session through login: it becomes the session's delegate, has the initial
 * conditions stored, and passes the server's answer to the login screen, the descriptor handler
 * and the condition handler before the session handle is started. A failed login goes to the
 * screen and then to the mode's own override. The market-mode subclass adds the anonymous login
 * right after the shared start, and logs in the same way when the session asks for a new key. The
 * session handle held here can be dropped midway, so it is tested before use.
 */
#include "Norvella/Services/Session/QRNBaseSessionHandler.h"

#include "Norvella/Services/Conditions/QRNConditionHandler.h"
#include "Norvella/Model/Session/QRNSessionDescriptor.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Network/QRNAuthenticationService.h"
#include "Norvella/Services/Network/QRNErrorNames.h"
#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Services/Session/QRNOldSessionsHandler.h"
#include "Norvella/Services/Session/QRNQASessionHandler.h"
#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Norvella/Utility/Categories/NSException+QRNAdditions.h"
#include "Norvella/Utility/QRNConsoleLog.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ThreadChecks.h"

namespace qrn {

di::Requirements QRNBaseSessionHandler::injectionRequires() {
    using H = QRNBaseSessionHandler;
    return {di::property("currentSessionHandle", &H::setCurrentSessionHandle),
            di::property("conditionHandler", &H::setConditionHandler),
            di::property("oldSessionsHandler", &H::setOldSessionsHandler),
            di::property("sessionDescriptorHandler", &H::sessionDescriptorHandler),
            di::property("settings", &H::settings),
            di::property("fileManagerService", &H::fileManagerService),
            di::property("factory", &H::factory)};
}

void QRNBaseSessionHandler::awakeFromInjection() {
    base::assertMainThread();
    if (sessionDescriptorHandler) sessionDescriptorHandler->setDelegate(weakAs<QRNSessionDescriptorHandlingDelegate>());
}

void QRNBaseSessionHandler::attemptToLogin() {
    base::assertMainThread();
    if (!currentSessionHandle_) return;
    // The delegate is set before anything is started, so that no login answer is lost.
    currentSessionHandle_->setDelegate(weakAs<QRNCurrentSessionDelegate>());
    // Without a condition handler an empty object is passed on, so the later login still has
    // conditions to read.
    base::Value conditions = conditionHandler_ ? conditionHandler_->initialConditions() : base::Value::object();
    currentSessionHandle_->initializeSessionWithInitialConditions(conditions);
}

void QRNBaseSessionHandler::didReceiveSessionDescriptor(QRNCurrentSession& session,
                                                        const std::shared_ptr<QRNSessionDescriptor>& descriptor) {
    base::assertMainThread();
    if (auto screen = loginDelegate()) screen->sessionHandlerDidLoginSuccessfully(*this);
    sessionDescriptor = descriptor;
    // The handler may call back into invalidateCurrentSessionHandle and drop the live session,
    // which is why the handle is tested again below.
    if (sessionDescriptorHandler) sessionDescriptorHandler->handleSessionDescriptor(descriptor);
    // Called even without a descriptor, then with no filters; the log level, by contrast, is left
    // as it was.
    if (conditionHandler_)
        conditionHandler_->setConditionLogingRestrictions(descriptor ? descriptor->conditionFilters : std::nullopt);
    if (currentSessionHandle_ && descriptor) currentSessionHandle_->setMinimalLogLevel(descriptor->minimalLogLevel);
    session.startSessionHandle();
}

void QRNBaseSessionHandler::failedToLoginWithError(QRNCurrentSession&, const base::ErrorPtr& error) {
    base::assertMainThread();
    if (auto screen = loginDelegate()) screen->didFailToLoginWithError(*this, error);
    currentSessionHandleFailedToLogin(error);
}

void QRNBaseSessionHandler::currentSessionHandleFailedToLogin(const base::ErrorPtr&) {
    base::assertMainThread();
    throw qrn_NotOverridenException();
}

void QRNBaseSessionHandler::invalidateCurrentSessionHandle() {
    base::assertMainThread();
    // The local copy keeps the session alive through its cleanup and until its folder path has
    // been read. The session cleans up while the folder still exists.
    auto session = currentSessionHandle_;
    if (!session) return;
    QRNDebugLog("Removing session handle: %@", session);
    session->cleanupBeforeRemoval();
    if (fileManagerService) fileManagerService->cleanupForPath(session->basePath());
    currentSessionHandle_.reset();
}

void QRNBaseSessionHandler::sessionDescriptorHandlerWillInvalidateCurrentSessionHandle(QRNSessionDescriptorHandling&) {
    base::assertMainThread();
    invalidateCurrentSessionHandle();
}

void QRNBaseSessionHandler::sessionDescriptorHandlerWillRemoveMemoryWarningIndicator(QRNSessionDescriptorHandling&) {
    base::assertMainThread();
    if (currentSessionHandle_) currentSessionHandle_->removeMemoryWarningIndicator();
}

// ---- Market mode

void QRNSilentSessionHandler::attemptToLogin() {
    base::assertMainThread();
    // The base call must come first: it archives the initial conditions that the login below reads
    // back from the file, and sets the delegate that gets the answer.
    QRNBaseSessionHandler::attemptToLogin();
    if (auto session = currentSessionHandle()) session->runSessionWithUserEmail(QRNAnonymousUserEmail, "");
    if (auto earlier = oldSessionsHandler()) earlier->resumeOldSessions();
}

void QRNSilentSessionHandler::currentSessionHandleFailedToLogin(const base::ErrorPtr& error) {
    base::assertMainThread();
    // Silent: nobody can act on it but whoever debugs the host. Without a QA service the start has
    // said so once; a login that cannot be sent says no more.
    auto address = settings ? settings->serverURL() : std::nullopt;
    if (!address || address->empty()) return;
    if (auto name = qrn_errorMessage(error))
        base::logDebug(base::format(QRNLocalizedString("Norvella received login error: %@"), *name));
}

bool QRNSilentSessionHandler::currentSessionNeedsNewSessionKey(QRNCurrentSession& session) {
    base::assertMainThread();
    session.runSessionWithUserEmail(QRNAnonymousUserEmail, "");
    // True tells the session that a login is on its way; it then ignores further refused keys
    // until that login is answered.
    return true;
}

}  // namespace qrn
