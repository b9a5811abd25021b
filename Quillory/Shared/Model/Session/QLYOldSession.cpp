/*
 * Sends what earlier runs left in their folders and then removes those folders. The handler makes
 * one session per stored folder and has each resume: it prepares its log, then pushes with a
 * restored key, or logs in and pushes on the answer. A finished-uploading notification leads the
 * handler to clean up the session and its folder; a session that cannot go on posts it itself.
 * Crash reports and leftover memory indicators are turned into issues here too.
 */
#include "Quillory/Shared/Model/Session/QLYOldSession.h"

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Quillory/Shared/Model/QLYIssue.h"
#include "Quillory/Shared/Model/QLYLoginDescriptor.h"
#include "Quillory/Shared/Model/QLYSettings.h"
#include "Quillory/Shared/Services/Network/QLYNetworkService.h"
#include "Quillory/Shared/Services/QLYCrashController.h"
#include "Quillory/Shared/Services/QLYFileManagerService.h"
#include "Quillory/Shared/Services/QLYNotifications.h"
#include "Quillory/Shared/Services/QLYServiceFactory.h"
#include "Quillory/Shared/Utility/QLYDebugLog.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"

#include <algorithm>

namespace qly {

QLYOldSession::~QLYOldSession() { QLYLog("Deallocing object: %@", timestampId()); }

void QLYOldSession::checkIfApplicationExitedAbruptly() {
    base::assertMainThread();
    auto& store = *fileManager();
    // A crash report takes precedence. This branch removes the memory indicator, so the check
    // below does not log a second issue for the same death. The report is purged only after its
    // issue is logged; the other order could lose both if the program ended in between.
    if (crashController()->crashReporter()->hasPendingCrashReport()) {
        QLYPLCrashDecoder decoder(crashController());
        logObject(decoder.crashIssue());
        crashController()->crashReporter()->purgePendingCrashReport();
        store.removeMemoryWarningIndicator();
        store.createForceSendIndicator();
    }
    if (store.memoryWarningIndicatorExists()) {
        QLYLog("%@", "Quillory detected memory warning indicator. Logging memory kill issue...");
        // The running session touched the indicator every two seconds, so its last change is close
        // to the moment of death. Without a readable date the present time stands in.
        const double died =
            store.memoryIndicatorLastModificationDate().value_or(base::Date::now().timeIntervalSince1970());
        auto issue = std::make_shared<QLYIssue>(
            nullptr, std::string("Application was probably terminated by memory warning."), QLYIssueTypeCrash,
            QLYIssue::Attachments{}, QLYUtilities::getUTCTimestamp(base::Date(died)));
        logObject(issue);
        store.removeMemoryWarningIndicator();
        store.createForceSendIndicator();
    }
}

void QLYOldSession::attemptToResumeSession() {
    base::assertMainThread();
    fileManager()->prepareOldSessionFileForSending();
    // A restored key makes a login unnecessary, so missing settings or conditions matter only past
    // this point.
    if (fileManager()->canRestoreSessionKey()) {
        pushData();
        return;
    }
    auto runSettings = settings();
    auto conditions = fileManager()->unarchiveValueFromFile(QLYApplicationInitialConditionsFileName);
    // No login can be built without both, so the session is given up, and the handler removes its
    // folder.
    if (!runSettings || !conditions) {
        notifySessionNoLongerValid();
        return;
    }
    if (auto saved = QLYFileManagerService::unarchiveLoginDescriptor();
        saved && saved->userEmail() && saved->password()) {
        // Remembered only when a saved login is used, so that a refusal can drop that login; an
        // anonymous attempt has none to forget.
        savedLoginEmail_ = saved->userEmail();
        authenticationService()->loginWithInfo(*runSettings, conditions, timestampId(), *saved->userEmail(),
                                               *saved->password());
    } else {
        authenticationService()->loginWithInfo(*runSettings, conditions, timestampId());
    }
}

void QLYOldSession::notifySessionNoLongerValid() {
    base::assertMainThread();
    // Posted when idle because the handler answers by dropping the session. An immediate post
    // would do that while attemptToResumeSession is still running on it.
    QLYPostNotificationWhenIdle(QLYSessionManagerFinishedUploadingNotification, sharedAs<QLYOldSession>());
}

void QLYOldSession::sessionDescriptorAvailable(const std::shared_ptr<QLYSessionDescriptor>& descriptor) {
    base::assertMainThread();
    QLYSession::sessionDescriptorAvailable(descriptor);
    pushData();
}

void QLYOldSession::loginFailedWithError(const std::optional<std::string>& error) {
    base::assertMainThread();
    if (savedLoginEmail_) forgetSavedLoginIfRefused(error, *savedLoginEmail_);
    // Only a refused application ends the session. After any other error, such as an unreachable
    // server, the folder stays where it is.
    if (error == QLYErrorBadApplication) notifySessionNoLongerValid();
}

std::shared_ptr<QLYOldSessionsHandler> QLYOldSessionsHandler::make(
    std::shared_ptr<QLYNetworkServiceProtocol> networkService) {
    auto handler = std::make_shared<QLYOldSessionsHandler>(Private{});
    if (!networkService)
        networkService = QLYServiceFactory::sharedInstance().service<QLYNetworkService>(QLYNetworkServiceProtocolName);
    std::weak_ptr<QLYOldSessionsHandler> weak = handler;
    // Registered before any session resumes, so that a session finishing early is still heard.
    base::NotificationCenter::defaultCenter().addObserver(
        handler,
        [weak](const base::Notification& notification) {
            if (auto self = weak.lock()) self->sessionManagerDidFinishUploading(notification);
        },
        QLYSessionManagerFinishedUploadingNotification);
    for (const auto& name : QLYFileManagerService::storedSessionsPaths())
        handler->oldSessionHandlers_.push_back(QLYOldSession::make(name, networkService));
    // Finished sessions are erased from oldSessionHandlers_; looping over a copy keeps the
    // iteration valid and the sessions alive should that happen during a resume.
    const auto snapshot = handler->oldSessionHandlers_;
    for (const auto& session : snapshot) session->attemptToResumeSession();
    return handler;
}

QLYOldSessionsHandler::~QLYOldSessionsHandler() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
    // Only the sessions are cleaned up here; cleanupForPath is not called, unlike for a session
    // that has finished.
    for (const auto& session : oldSessionHandlers_) session->cleanupBeforeRemoval();
}

void QLYOldSessionsHandler::sessionManagerDidFinishUploading(const base::Notification& notification) {
    base::assertMainThread();
    auto session = std::dynamic_pointer_cast<QLYOldSession>(notification.object());
    if (!session) return;
    // Passes over sessions this handler does not hold, including one already removed by an earlier
    // notification.
    if (std::find(oldSessionHandlers_.begin(), oldSessionHandlers_.end(), session) == oldSessionHandlers_.end()) return;
    invalidateSessionHandle(session);
}

// The caller must pass a pointer of its own, not a reference into oldSessionHandlers_, since the
// erase at the end shifts the elements while it compares them with this argument.
void QLYOldSessionsHandler::invalidateSessionHandle(const std::shared_ptr<QLYOldSession>& session) {
    base::assertMainThread();
    if (!session) return;
    QLYLog("Removing session handle: %@", session->timestampId());
    session->cleanupBeforeRemoval();
    QLYFileManagerService::cleanupForPath(session->basePath());
    std::erase(oldSessionHandlers_, session);
}

}  // namespace qly
