/*
 * Runs the live session: it takes records in, counts their weight, cuts the log into copies and
 * has the uploader send them, while it logs in, retries and renews the key. Records logged on
 * other threads are passed to the main thread, where they are stored and weighed. A cut asked for
 * during a push waits in cutAfterPush_ until the uploader reports that it is idle. The order of
 * calls matters: the initial conditions must be archived before a login reads them, and
 * startSessionHandle sets the weight at which data is pushed.
 */
#include "Norvella/Services/Session/QRNCurrentSession.h"

#include "Norvella/Model/Conditions/QRNConditionObject.h"
#include "Norvella/Model/QRNDataObject.h"
#include "Norvella/Model/QRNLogObject.h"
#include "Norvella/Model/QRNRecordStamp.h"
#include "Norvella/Model/Session/QRNSessionDescriptor.h"
#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Norvella/Services/Crash/QRNCrashController.h"
#include "Norvella/Services/Network/QRNAuthenticationService.h"
#include "Norvella/Services/Network/QRNErrorNames.h"
#include "Norvella/Services/Network/QRNLogFilesUploader.h"
#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Norvella/Utility/QRNConsoleLog.h"
#include "Norvella/Utility/QRNMainThreadWait.h"
#include "Norvella/Utility/QRNWeakTimerFactory.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/ProcessExit.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Foundation/Timer.h"

#include <algorithm>

namespace qrn {

QRNCurrentSession::~QRNCurrentSession() {
    if (notificationCenter) notificationCenter->removeObserver(this);
    for (const auto* timer : {&memoryIndicationTouchTimer_, &deferredCutTimer_, &renewalTimer_, &loginRetryTimer_})
        if (*timer) (*timer)->invalidate();
}

di::Requirements QRNCurrentSession::injectionRequires() {
    using S = QRNCurrentSession;
    return di::Requirements::inherit<QRNSession>(
        {di::property("notificationCenter", &S::notificationCenter), di::property("timerFactory", &S::timerFactory)});
}

void QRNCurrentSession::awakeFromInjection() {
    QRNSession::awakeFromInjection();
    // Stands until startSessionHandle sets the working threshold, so that weight does not trigger
    // a push before then.
    logsWeightTreshold_ = UnreachableWeightThreshold;
    currentSessionLogsWeight_ = 0;
    // The indicator is made at start and on each return to the foreground, and removed on
    // background, termination, exit and a reported exception. One still on disk at the next start
    // therefore marks a run that ended in none of these ways.
    createMemoryWarningIndicator();
    if (notificationCenter) {
        // The blocks hold the session weakly, so that they do not keep it alive themselves.
        auto weak = weakAs<QRNCurrentSession>();
        auto self = sharedAs<base::Object>();
        notificationCenter->addObserver(
            self,
            [weak](const base::Notification&) {
                if (auto s = weak.lock()) s->createMemoryWarningIndicator();
            },
            base::ApplicationWillEnterForegroundNotification);
        notificationCenter->addObserver(
            self,
            [weak](const base::Notification&) {
                if (auto s = weak.lock()) s->applicationDidEnterBackground();
            },
            base::ApplicationDidEnterBackgroundNotification);
        notificationCenter->addObserver(
            self,
            [weak](const base::Notification&) {
                if (auto s = weak.lock()) s->clearMemoryWarningIndicator();
            },
            base::ApplicationWillTerminateNotification);
    }
    auto weak = weakAs<QRNCurrentSession>();
    clearIndicatorAtExit_ = std::make_shared<base::ExitStep>(base::ExitStage::Storage, [weak] {
        if (auto s = weak.lock()) s->clearMemoryWarningIndicator();
    });
    // Levels are compared as unsigned numbers, so a minimum of 0 lets every log record through
    // until another is set.
    minimalLogLevel_.store(0);
    if (timerFactory) {
        memoryIndicationTouchTimer_ = timerFactory->scheduledRepeatableTimerWithTimeInterval(
            MemoryIndicatorTouchInterval, sharedAs<base::Object>(),
            QRNWeakTimerFactory::selector(&QRNCurrentSession::touchMemoryIndicator));
    }
}

// ---- The run

void QRNCurrentSession::initializeSessionWithInitialConditions(const base::Value& initialConditions) {
    QRNDebugLog("Fetched initial conditions:\n%@", initialConditions);
    if (fileManagerService) {
        if (settings) {
            if (auto object = std::dynamic_pointer_cast<base::Object>(settings->settingsImplementation()))
                fileManagerService->archiveObject(object, ApplicationInfoFileName);
        }
        // sendLogin reads this file back for every login, retries included, so it must be written
        // before the first one.
        fileManagerService->archiveValue(initialConditions, InitialConditionsFileName);
    }
    if (crashController) crashController->initiateReporting();
}

void QRNCurrentSession::runSessionWithUserEmail(const std::string& userEmail, const std::string& password) {
    // A login asked for anew starts the retry delays over.
    cancelLoginRetry();
    loginRetryDelay_ = 0;
    lastLogin_ = std::make_pair(userEmail, password);
    sendLogin();
}

void QRNCurrentSession::sendLogin() {
    if (!lastLogin_) return;
    auto conditions =
        fileManagerService ? fileManagerService->unarchiveValueFromFile(InitialConditionsFileName) : std::nullopt;
    if (authenticationService) {
        authenticationService->loginWithSettingsDeviceConditionsDateTimestampUserEmailPassword(
            settings, conditions, timestampId(), lastLogin_->first, lastLogin_->second);
    }
    // Set before the answer is known; loginFailedWithError clears it again.
    loggedInUserEmail_ = lastLogin_->first;
}

void QRNCurrentSession::scheduleLoginRetry() {
    // A retry already set is kept, so several failures in a row lead to one login.
    if (!lastLogin_ || !timerFactory || loginRetryTimer_) return;
    // Each wait doubles up to the maximum: if the first delay were 5 and the maximum 30, the waits
    // would be 5, 10, 20, 30 and then 30 again.
    loginRetryDelay_ =
        loginRetryDelay_ == 0 ? LoginRetryFirstDelay : std::min(2 * loginRetryDelay_, LoginRetryMaxDelay);
    QRNDebugLog("Login failed for a passing reason; trying again in %1.0f s", loginRetryDelay_);
    loginRetryTimer_ = timerFactory->scheduledTimerWithTimeInterval(
        loginRetryDelay_, sharedAs<base::Object>(), QRNWeakTimerFactory::selector(&QRNCurrentSession::retryLogin));
}

void QRNCurrentSession::retryLogin() {
    // Cleared first, since scheduleLoginRetry does nothing while a timer is held. The delay is
    // kept, and so goes on doubling if this login fails too.
    loginRetryTimer_.reset();
    sendLogin();
}

void QRNCurrentSession::cancelLoginRetry() {
    if (loginRetryTimer_) loginRetryTimer_->invalidate();
    loginRetryTimer_.reset();
}

std::optional<double> QRNCurrentSession::loginRetryDelay() const {
    if (!loginRetryTimer_) return std::nullopt;
    // The full wait of the pending retry, not the time left of it.
    return loginRetryDelay_;
}

void QRNCurrentSession::startSessionHandle() {
    logsWeightTreshold_ = WeightThreshold;
    if (shouldPushData()) {
        attemptToPushData();
        return;
    }
    // Copies cut while there was no key (a push without one sends nothing and sets no timer) go
    // now that there is one, not once new records pass the weight.
    auto waiting = fileManagerService ? fileManagerService->fullPathsOfReadyToSendFiles() : std::nullopt;
    if (waiting && !waiting->empty() && logFilesUploader && mayPushCopies()) logFilesUploader->pushData();
}

// ---- Records

bool QRNCurrentSession::shouldLogObject(const QRNDataObject& object) const {
    // The cast to unsigned makes a negative record level very large: -1 turns into 4294967295 and
    // passes every minimum. Objects that are not log records skip the filter.
    if (const auto* record = dynamic_cast<const QRNLogObject*>(&object))
        return static_cast<std::uint32_t>(record->logLevel()) >= static_cast<std::uint32_t>(minimalLogLevel_.load());
    return true;
}

void QRNCurrentSession::logObject(std::shared_ptr<QRNDataObject> object) {
    if (!object || !shouldLogObject(*object)) return;
    // The level test has already run on the calling thread; storing and weighing are left to the
    // main thread, so the weight needs no lock. The block holds the session strongly, which keeps
    // it alive until the record is stored.
    if (!base::Thread::isMainThread()) {
        auto self = sharedAs<QRNCurrentSession>();
        base::performOnMainThread([self, object] { self->logOnMainThread(object); });
        return;
    }
    logOnMainThread(object);
}

void QRNCurrentSession::logOnMainThread(const std::shared_ptr<QRNDataObject>& object) {
    // The record is stored before its weight is counted and a push is considered, so a record that
    // takes the weight past the threshold is part of that cut.
    QRNSession::logObject(object);
    currentSessionLogsWeight_ += object->dataObjectWeight();
    QRNDebugLog("Current session weight: %1.0f maximal weight: %1.0f", currentSessionLogsWeight_, logsWeightTreshold_);
    attemptToPushData();
}

void QRNCurrentSession::logDataObjectFromNotification(const base::Notification& notification) {
    // An object of another type becomes null here, and logObject ignores null.
    logObject(std::dynamic_pointer_cast<QRNDataObject>(notification.object()));
}

bool QRNCurrentSession::shouldPushData() const {
    if (!fileManagerService) return false;
    // In this mode weight does not count: only the force-send indicator, left by a flush or an
    // exception for example, makes data due.
    if (settings && settings->pushLogOnlyOnIssueOrCrash()) return fileManagerService->forceSendIndicatorExists();
    // Strictly greater: with a threshold of 100, a weight of 100 stays and 101 is sent.
    if (currentSessionLogsWeight_ > logsWeightTreshold_) return true;
    return fileManagerService->shouldPrepareFileForSending();
}

void QRNCurrentSession::attemptToPushData() {
    if (!shouldPushData()) return;
    // Reset even if the cut has to wait, since the later cut takes these records too; those logged
    // meanwhile count from zero.
    currentSessionLogsWeight_ = 0;
    cutAndPush();
}

void QRNCurrentSession::cutAndPush() {
    // The uploader clears its flag before it reports the push's end to the main thread, so a
    // wait begun here always meets that report.
    if (logFilesUploader && logFilesUploader->pushUnderWay()) {
        cutAfterPush_ = true;
        // flushData compares this size to tell whether anything was logged since the waiting cut
        // was last asked for.
        waitingLogSize_ = fileManagerService ? fileManagerService->logSize() : 0;
        return;
    }
    cutAfterPush_ = false;
    prepareFileForSending();
    if (logFilesUploader) logFilesUploader->pushData();
}

bool QRNCurrentSession::willAppendRecord(size_t byteCount) {
    // Asked before the base class runs, because a cut made there would change the answer.
    const bool cuts = logWouldPassTheCap(byteCount);
    // Cut at once, not a tick later: the record must not take the log past the cap meanwhile.
    if (!QRNSession::willAppendRecord(byteCount)) return false;
    if (cuts && logFilesUploader && mayPushCopies()) logFilesUploader->pushData();
    return true;
}

bool QRNCurrentSession::mayPushCopies() const {
    // Cutting is allowed in either mode, sending is not: with pushes held back for an issue or
    // crash, copies go out only once the indicator exists.
    if (!(settings && settings->pushLogOnlyOnIssueOrCrash())) return true;
    return fileManagerService && fileManagerService->forceSendIndicatorExists();
}

void QRNCurrentSession::flushData() {
    if (!base::Thread::isMainThread()) {
        auto self = sharedAs<QRNCurrentSession>();
        base::performOnMainThread([self] { self->flushData(); });
        return;
    }
    // An empty log is left alone, so no flush record is written and no indicator is made.
    if (!fileManagerService || fileManagerService->isLogEmpty()) return;
    // A flush repeated while the cut still waits adds nothing: if the log waited at 500 bytes and
    // is still at 500, the call ends here; at 620 it goes on.
    if (cutAfterPush_ && fileManagerService->logSize() == waitingLogSize_) return;
    base::Value conditions = {{"custom", {{"norvella", "flush"}}}};
    logObject(std::make_shared<QRNConditionObject>(std::move(conditions), std::nullopt));
    currentSessionLogsWeight_ = 0;
    // With the indicator there, shouldPushData and mayPushCopies let data go even in the mode that
    // holds it back.
    fileManagerService->createForceSendIndicator();
    cutAndPush();
}

void QRNCurrentSession::prepareFileForSending() {
    if (!fileManagerService) return;
    const std::string copy = basePath() + "/" + QRNFileManagerService::ReadyToSendFolderName + "/" +
                             QRNRecordTimestampText() + QRNFileManagerService::LogFileName;
    // The copy's name holds the timestamp text, so two cuts that get the same text would get the
    // same path. With a file already there, this cut is put off.
    if (!fileManagerService->fileManager || !fileManagerService->fileManager->fileExistsAtPath(copy)) {
        fileManagerService->prepareFileForSending();
        return;
    }
    // The records stay in the log and are cut a moment later.
    if (deferredCutTimer_ || !timerFactory) return;
    deferredCutTimer_ = timerFactory->scheduledTimerWithTimeInterval(
        0.001, sharedAs<base::Object>(), QRNWeakTimerFactory::selector(&QRNCurrentSession::cutDeferredLog));
}

void QRNCurrentSession::cutDeferredLog() {
    // Cleared first, so that another clash of names can set the timer again. Going through
    // cutAndPush also makes the cut wait if a push has begun meanwhile.
    deferredCutTimer_.reset();
    if (!fileManagerService || fileManagerService->isLogEmpty()) return;
    cutAndPush();
}

// ---- Memory-warning indicator and the app's life cycle

void QRNCurrentSession::createMemoryWarningIndicator() {
    QRNDebugLog("Creating memory warning indicator...");
    if (fileManagerService) fileManagerService->createMemoryWarningIndicator();
}

void QRNCurrentSession::clearMemoryWarningIndicator() {
    QRNDebugLog("Clearing memory warning indicator...");
    if (fileManagerService) fileManagerService->removeMemoryWarningIndicator();
}

void QRNCurrentSession::touchMemoryIndicator() {
    if (fileManagerService) fileManagerService->touchMemoryWarningIndicator();
}

void QRNCurrentSession::applicationDidEnterBackground() {
    clearMemoryWarningIndicator();
    // Pushes without a cut; records still in the log stay there for a later one.
    if (!(settings && settings->pushLogOnlyOnIssueOrCrash()) && logFilesUploader) logFilesUploader->pushData();
}

void QRNCurrentSession::applicationCrahsedWithHighLevelException(const base::Exception& exception) {
    // Marked before the report is written, so that the next run sends the log even in market mode.
    if (fileManagerService) fileManagerService->createForceSendIndicator();
    clearMemoryWarningIndicator();
    if (crashController) crashController->handleException(exception);
}

// ---- Login answers

void QRNCurrentSession::sessionDescriptorAvailable(const std::shared_ptr<QRNSessionDescriptor>& descriptor) {
    QRNSession::sessionDescriptorAvailable(descriptor);
    // Any answer ends the renewal, so a later refusal of the new key can start another.
    renewingSessionKey_ = false;
    // An answer whose key is missing or of the wrong type leaves the run without one: try again.
    if (!descriptor || !descriptor->sessionKey || descriptor->sessionKey->empty())
        scheduleLoginRetry();
    else
        loginRetryDelay_ = 0;
    if (auto receiver = delegate()) receiver->didReceiveSessionDescriptor(*this, descriptor);
}

void QRNCurrentSession::loginFailedWithError(const base::ErrorPtr& error) {
    loggedInUserEmail_.reset();
    renewingSessionKey_ = false;
    // Set before the delegate is told, so that a delegate that logs in anew through
    // runSessionWithUserEmail cancels this retry and no second login follows.
    if (qrn_isTransientFailure(error)) scheduleLoginRetry();
    if (auto receiver = delegate()) receiver->failedToLoginWithError(*this, error);
}

// ---- Uploader reports

// The upload queue does not wait for the main thread, which may be busy logging: the background
// task is begun and ended there in the order the reports come.
void QRNCurrentSession::logFilesUploaderWillBeginUploadingData(QRNLogFilesUploader& uploader) {
    auto self = sharedAs<QRNCurrentSession>();
    // The strong references keep session and uploader alive until the main thread gets to the
    // block.
    auto reporter = uploader.sharedAs<QRNLogFilesUploader>();
    QRNRunOnMainThread([self, reporter] {
        self->QRNSession::logFilesUploaderWillBeginUploadingData(*reporter);
        if (self->backgroundTaskId_ == base::InvalidBackgroundTask) self->executeBackgroundTask();
    });
}

void QRNCurrentSession::logFilesUploaderDidFinishUploadingData(QRNLogFilesUploader& uploader) {
    auto self = sharedAs<QRNCurrentSession>();
    auto reporter = uploader.sharedAs<QRNLogFilesUploader>();
    QRNRunOnMainThread([self, reporter] {
        self->QRNSession::logFilesUploaderDidFinishUploadingData(*reporter);
        // If the task's time ran out, the block in executeBackgroundTask has ended it already; the
        // test keeps it from being ended twice.
        if (self->backgroundTaskId_ != base::InvalidBackgroundTask) self->invalidateBackgroundTask();
    });
}

void QRNCurrentSession::logFilesUploaderBecameIdle(QRNLogFilesUploader& /*uploader*/) {
    auto self = sharedAs<QRNCurrentSession>();
    QRNRunOnMainThread([self] {
        // Set by cutAndPush when a cut had to wait; otherwise nothing is owed here.
        if (!self->cutAfterPush_) return;
        self->cutAfterPush_ = false;
        if (!self->fileManagerService || self->fileManagerService->isLogEmpty()) return;
        // After a refused packet the copy waits with the refused ones for the retry delay, as a
        // copy cut during the push would have.
        if (self->logFilesUploader && self->logFilesUploader->waitsToRetry() &&
            !self->logFilesUploader->pushUnderWay()) {
            self->prepareFileForSending();
            return;
        }
        // A push asked for meanwhile makes the records wait again, for its own end.
        self->cutAndPush();
    });
}

void QRNCurrentSession::logFilesUploaderFinishedWithBadSessionError(QRNLogFilesUploader& uploader) {
    QRNSession::logFilesUploaderFinishedWithBadSessionError(uploader);
    auto self = sharedAs<QRNCurrentSession>();
    base::performOnMainThread([self] { self->renewSessionKey(); });
}

void QRNCurrentSession::executeBackgroundTask() {
    auto weak = weakAs<QRNCurrentSession>();
    backgroundTaskId_ = base::Application::shared().beginBackgroundTask([weak] {
        if (auto self = weak.lock()) self->invalidateBackgroundTask();
    });
}

void QRNCurrentSession::invalidateBackgroundTask() {
    base::Application::shared().endBackgroundTask(backgroundTaskId_);
    backgroundTaskId_ = base::InvalidBackgroundTask;
}

// ---- Refused session key

void QRNCurrentSession::renewSessionKey() {
    // Several packets refused with the same key must lead to one login, so a renewal under way or
    // already timed covers the rest.
    if (renewingSessionKey_ || renewalTimer_) return;
    // A server that refuses every key gets one new login a minute, not a storm of them.
    const double wait =
        lastSessionKeyRenewal_ ? *lastSessionKeyRenewal_ + SessionKeyRenewalInterval - base::Clock::now() : 0;
    // With an interval of 60, a last renewal at 1000 and a refusal at 1020 give a wait of 40. The
    // first refusal has no earlier renewal and is handled at once.
    if (wait > 0 && timerFactory) {
        renewalTimer_ = timerFactory->scheduledTimerWithTimeInterval(
            wait, sharedAs<base::Object>(), QRNWeakTimerFactory::selector(&QRNCurrentSession::renewSessionKeyNow));
        return;
    }
    renewSessionKeyNow();
}

void QRNCurrentSession::renewSessionKeyNow() {
    renewalTimer_.reset();
    auto receiver = delegate();
    // Without a delegate the time is not recorded, so the next refusal is not held back.
    if (!receiver) return;
    lastSessionKeyRenewal_ = base::Clock::now();
    // True stays until a login answer resets it; false lets a later refusal ask again, once the
    // interval has passed.
    renewingSessionKey_ = receiver->currentSessionNeedsNewSessionKey(*this);
    // Only a handler that logs in again renews the key; the others keep the packets for later.
    QRNDebugLog(renewingSessionKey_ ? "The server refused the session key; logging in again"
                                    : "The server refused the session key");
}

}  // namespace qrn
