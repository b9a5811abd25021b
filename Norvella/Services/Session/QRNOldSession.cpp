/*
 * Takes up a run that ended earlier and tries to deliver what it logged. On waking it restores the
 * run's own settings and turns a pending crash report or a leftover memory indicator into an
 * issue, which must happen before attemptToResumeSession, because the force-send indicator created
 * then can decide whether anything is sent. Resuming cuts the log, then pushes with the stored key
 * or logs in first and pushes once a descriptor arrives. The uploader's reports finally end the
 * session or postpone it, and the delegate hears of either on the main thread.
 */
#include "Norvella/Services/Session/QRNOldSession.h"

#include "Norvella/Model/QRNIssue.h"
#include "Norvella/Model/Session/QRNSessionDescriptor.h"
#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/AppKey/QRNAPIKeyParser.h"
#include "Norvella/Services/Crash/QRNCrashReportDecoder.h"
#include "Norvella/Services/Network/QRNAuthenticationService.h"
#include "Norvella/Services/Network/QRNErrorNames.h"
#include "Norvella/Services/Network/QRNLogFilesUploader.h"
#include "Norvella/Services/Setup/QRNLibraryVersion.h"
#include "Norvella/Services/Setup/QRNModeToStringMapping.h"
#include "Norvella/Services/Storage/QRNFileManagerService+QRNFileManagerServiceLoginSavingExtension.h"
#include "Norvella/Utility/QRNConsoleLog.h"
#include "Norvella/Utility/QRNMainThreadWait.h"
#include "Platform/Foundation/KeyedArchiver.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Foundation/ThreadChecks.h"

namespace qrn {

QRNOldSession::QRNOldSession(std::string timestampPathComponent) : QRNSession(std::move(timestampPathComponent)) {}

QRNOldSession::~QRNOldSession() { QRNDebugLog(QRNLocalizedString("Deallocing object: %@"), description()); }

std::string QRNOldSession::description() const { return base::format("<QRNOldSession %@>", timestampId()); }

// ---- Building

std::shared_ptr<QRNPrivateSetting> QRNOldSession::unarchiveOwnSettings() const {
    // Read before the base class binds the file store, which the settings decide about.
    QRNInternalSettings::registerClass();
    // The path comes from the timestamp alone, through a static function, so no file store is
    // needed yet.
    const std::string path = QRNFileManagerService::basePathForTimestamp(timestampId()) + "/" + ApplicationInfoFileName;
    auto archived = std::dynamic_pointer_cast<QRNPrivateSetting>(base::KeyedUnarchiver::unarchiveObjectWithFile(path));
    // A null result makes awakeFromInjection keep the settings it already had and leave
    // hasArchivedSettings_ as it was, which later rules out a fresh login for this run.
    if (!archived) return nullptr;
    if (APIKeyParser) APIKeyParser->parserPropertiesFromKey(archived->applicationId(), *archived);
    // The archive keeps neither the library's version nor the mode's name, which the run's own
    // login sends as the live session's does: the library that sends it, and the run's own mode.
    auto versions = factory ? factory->getObject<QRNLibraryVersionHandler>() : nullptr;
    if (!versions) versions = std::make_shared<QRNLibraryVersionHandler>();
    // A handler from the factory may come without a provider, so the default is filled in for it
    // as well as for the one made here.
    if (!versions->versionProvider) versions->versionProvider = std::make_shared<QRNLibraryVersionProvider>();
    versions->setupLibraryVersionForSettings(*archived);
    archived->setRequestNorvellaMode(QRNModeToStringMapping().stringRepresentationForMode(archived->mode()));
    return archived;
}

// The order matters: the run's settings are in place before the base class wakes, and the exit
// check comes last because it needs the file store.
void QRNOldSession::awakeFromInjection() {
    base::assertMainThread();
    if (auto own = unarchiveOwnSettings()) {
        settings = std::move(own);
        hasArchivedSettings_ = true;
    }
    QRNSession::awakeFromInjection();
    checkIfApplicationExitedAbruptly();
}

// Leaves at most one issue for the way the run ended. A crash report wins over the memory
// indicator, and either one creates the force-send indicator, so that shouldPushSession lets the
// run through even when only issues and crashes are to be sent.
void QRNOldSession::checkIfApplicationExitedAbruptly() {
    base::assertMainThread();
    if (!fileManagerService) return;
    if (crashController && crashController->hasPendingCrashReport()) {
        std::shared_ptr<QRNCrashReportDecoder> decoder;
        if (factory) decoder = factory->getObject<QRNCrashReportDecoder>(crashController);
        if (!decoder) decoder = std::make_shared<QRNCrashReportDecoder>(crashController);
        // The issue is logged before the report is purged; the other way round, a process ending
        // between the two steps would lose the crash.
        logObject(decoder->crashIssue());
        crashController->purgePendingCrashReport();
        // Removing the indicator here makes the next check fail, so a crash is not reported a
        // second time as a memory kill.
        fileManagerService->removeMemoryWarningIndicator();
        fileManagerService->createForceSendIndicator();
    }
    if (fileManagerService->memoryWarningIndicatorExists()) {
        QRNDebugLog(QRNLocalizedString("Norvella detected memory warning indicator. Logging memory kill issue..."));
        // The issue carries the indicator's last modification date, which lies near the end of the
        // run, not the time of this start.
        auto issue = std::make_shared<QRNIssue>(
            nullptr, QRNLocalizedString("Application was probably terminated by memory warning."), QRNIssueTypeCrash,
            QRNIssue::Attachments{}, fileManagerService->memoryIndicatorLastModificationDate());
        logObject(issue);
        fileManagerService->removeMemoryWarningIndicator();
        fileManagerService->createForceSendIndicator();
    }
}

// ---- Resuming

bool QRNOldSession::shouldPushSession() const {
    base::assertMainThread();
    // Without settings the run counts as one to push.
    if (!settings || !settings->pushLogOnlyOnIssueOrCrash()) return true;
    return fileManagerService && fileManagerService->forceSendIndicatorExists();
}

std::optional<base::Value> QRNOldSession::archivedInitialConditions() const {
    if (!fileManagerService) return std::nullopt;
    return fileManagerService->unarchiveValueFromFile(InitialConditionsFileName);
}

// Picks one of four ways: give up, push with the stored key, log in with the stored login, or log
// in anonymously. Both logins are asynchronous in effect, as the push waits for
// sessionDescriptorAvailable.
void QRNOldSession::attemptToResumeSession() {
    base::assertMainThread();
    if (!fileManagerService || !shouldPushSession()) {
        notifySessionNoLongerValid();
        return;
    }
    // Cut before the key is looked at, so the copy is ready whichever way leads to the push.
    fileManagerService->prepareOldSessionFileForSending();
    if (fileManagerService->canRestoreSessionKey()) {
        // The run had logged in: its key serves for the upload.
        if (logFilesUploader) logFilesUploader->pushData();
        return;
    }
    auto conditions = archivedInitialConditions();
    // A login needs the run's own settings and its initial conditions; lacking either, or the
    // service, the run can't get a key and is ended.
    if (!hasArchivedSettings_ || !conditions || !authenticationService) {
        notifySessionNoLongerValid();
        return;
    }
    if (loginDescriptorAvailable(*fileManagerService)) {
        // The login is sent with this run's timestampId, so it stands for the old run and not for
        // the live one.
        auto login = unarchiveLoginDescriptor(*fileManagerService);
        authenticationService->loginWithSettingsDeviceConditionsDateTimestampUserEmailPassword(
            settings, conditions, timestampId(), login->userEmail().value_or(""), login->password().value_or(""));
        return;
    }
    loginAnonymously(*conditions);
}

void QRNOldSession::loginAnonymously(const base::Value& conditions) {
    // Set before the call, so a failure reported from within it already finds the flag and can't
    // start a second anonymous login.
    anonymousLoginTried_ = true;
    authenticationService->loginWithSettingsForDeviceConditionAtDateTimestamp(settings, conditions, timestampId());
}

void QRNOldSession::notifySessionNoLongerValid() {
    base::assertMainThread();
    // The delegate drops its hold on this session; it must outlive the call.
    auto self = sharedAs<QRNOldSession>();
    if (auto listener = delegate()) listener->oldSessionInvalidated(*this);
}

// Completes the way begun in attemptToResumeSession when no key was stored; the base class handles
// the descriptor before the push starts.
void QRNOldSession::sessionDescriptorAvailable(const std::shared_ptr<QRNSessionDescriptor>& descriptor) {
    base::assertMainThread();
    QRNSession::sessionDescriptorAvailable(descriptor);
    if (logFilesUploader) logFilesUploader->pushData();
}

// A refused application ends the session for good. Refused credentials fall back to an anonymous
// login: if a stored login fails, the flag is still false and one is sent; if that is refused too,
// the flag is true and nothing more happens. Other errors, such as one without a name, leave the
// session as it is.
void QRNOldSession::loginFailedWithError(const base::ErrorPtr& error) {
    base::assertMainThread();
    const auto name = qrn_errorMessage(error);
    if (name == QRNErrorBadApplication) {
        notifySessionNoLongerValid();
    } else if (name == QRNErrorBadCredentials) {
        // Once per start: a refused anonymous login leaves the folder for the next start.
        if (anonymousLoginTried_ || !authenticationService) return;
        if (auto conditions = archivedInitialConditions()) loginAnonymously(*conditions);
    }
}

// ---- The uploader's final reports

void QRNOldSession::endOnMainThread() {
    // The captured pointer keeps the session alive until the main thread has run the block, even
    // if the delegate lets go of it there.
    auto self = sharedAs<QRNOldSession>();
    QRNRunOnMainThreadAndWait([self] { self->notifySessionNoLongerValid(); });
}

// A missing file store or a missing list counts as no copies left.
bool QRNOldSession::copiesRemain() const {
    auto waiting = fileManagerService ? fileManagerService->fullPathsOfReadyToSendFiles() : std::nullopt;
    return waiting && !waiting->empty();
}

void QRNOldSession::logFilesUploaderDidFinishUploadingData(QRNLogFilesUploader& uploader) {
    QRNSession::logFilesUploaderDidFinishUploadingData(uploader);
    // Refused copies wait for the uploader's retry timer; the folder must not go with them.
    if (!copiesRemain()) endOnMainThread();
}

void QRNOldSession::logFilesUploaderFinishedWithBadSessionError(QRNLogFilesUploader& uploader) {
    QRNSession::logFilesUploaderFinishedWithBadSessionError(uploader);
    // The key is dead, the records are not: the next start logs in afresh for them.
    if (fileManagerService)
        fileManagerService->deleteFileAtPath(basePath() + "/" + QRNFileManagerService::SessionKeyFileName);
    auto self = sharedAs<QRNOldSession>();
    QRNRunOnMainThreadAndWait([self] {
        // The delegate is told of a postponement, not an invalidation, because the records are
        // still to be sent.
        if (auto listener = self->delegate()) listener->oldSessionPostponed(*self);
    });
}

// With nothing to send there are no copies to check for, so the session ends at once.
void QRNOldSession::logFilesUploaderNoFilesAvailableForPush(QRNLogFilesUploader& uploader) {
    QRNSession::logFilesUploaderNoFilesAvailableForPush(uploader);
    endOnMainThread();
}

}  // namespace qrn
