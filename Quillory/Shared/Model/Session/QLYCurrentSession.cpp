/*
 * Turns logged records into packets and keeps the run logged in. A record arrives by notification,
 * passes the level filter, moves to the main thread, is written and weighed, and may then lead to
 * a cut and a push. Login answers come back through sessionDescriptorAvailable or
 * loginFailedWithError, which use the renewal flag to tell a first login from a key renewal. The
 * initial conditions must be archived before a login, because sendLogin reads them back from the
 * folder.
 */
#include "Quillory/Shared/Model/Session/QLYCurrentSession.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ProcessExit.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Thread.h"
#include "Quillory/Shared/Model/Conditions/QLYCustomConditionDataGroup.h"
#include "Quillory/Shared/Model/QLYLogObject.h"
#include "Quillory/Shared/Model/QLYSettings.h"
#include "Quillory/Shared/Services/QLYCrashController.h"
#include "Quillory/Shared/Services/QLYFileManagerService.h"
#include "Quillory/Shared/Services/QLYNotifications.h"
#include "Quillory/Shared/Utility/QLYDebugLog.h"

#include <utility>

namespace qly {

QLYCurrentSession::~QLYCurrentSession() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
    for (const auto* timer : {&memoryIndicatorTimer_, &renewalTimer_, &loginRetryTimer_})
        if (*timer) (*timer)->invalidate();
}

void QLYCurrentSession::didCreate() {
    QLYSession::didCreate();
    // Weight is counted from the start, but this threshold of 2^63 is out of its reach, so until
    // startSessionHandle lowers it only the log's size or a flush leads to a cut.
    logsWeightTreshold_ = UnreachableWeightThreshold;
    currentSessionLogsWeight_ = 0;
    createMemoryWarningIndicator();
    auto& center = base::NotificationCenter::defaultCenter();
    auto self = sharedAs<QLYCurrentSession>();
    // The closures below capture the session weakly. A strong capture would keep it alive for as
    // long as the center holds them, and the destructor that removes them would not run.
    auto weak = weakAs<QLYCurrentSession>();
    auto observe = [&](const char* name, std::function<void(QLYCurrentSession&, const base::Notification&)> action) {
        center.addObserver(
            self,
            [weak, action](const base::Notification& notification) {
                if (auto session = weak.lock()) action(*session, notification);
            },
            name);
    };
    observe(QLYLogDataObjectNotification,
            [](QLYCurrentSession& s, const base::Notification& n) { s.logDataObjectFromNotification(n); });
    // The indicator exists only while the app is in front: made here and at creation, removed on
    // entering the background. QLYOldSession takes one that is still there at a later launch as a
    // kill by memory warning.
    observe(base::ApplicationWillEnterForegroundNotification,
            [](QLYCurrentSession& s, const base::Notification&) { s.createMemoryWarningIndicator(); });
    observe(base::ApplicationDidEnterBackgroundNotification,
            [](QLYCurrentSession& s, const base::Notification&) { s.applicationDidEnterBackground(); });
    observe(base::ApplicationWillTerminateNotification,
            [](QLYCurrentSession& s, const base::Notification&) { s.clearMemoryWarningIndicator(); });
    observe(QLYApplicationExceptionOccuredNotification, [](QLYCurrentSession& s, const base::Notification& n) {
        if (auto holder = std::dynamic_pointer_cast<QLYExceptionHolder>(n.object()))
            s.applicationCrahsedWithHighLevelException(holder->exception());
    });
    observe(QLYLogFlushNotification, [](QLYCurrentSession& s, const base::Notification&) { s.flushData(); });
    clearIndicatorAtExit_ = std::make_shared<base::ExitStep>(base::ExitStage::Storage, [weak] {
        if (auto session = weak.lock()) session->clearMemoryWarningIndicator();
    });
    minimalLogLevel_ = 0;
    // Each touch moves the indicator's modification date, which QLYOldSession later uses as the
    // time of death, so that time is at most about two seconds early while the timer runs on
    // schedule.
    memoryIndicatorTimer_ = base::Timer::scheduledWithWeakTarget(
        MemoryIndicatorTouchInterval, true, self, [](QLYCurrentSession& s, base::Timer&) { s.touchMemoryIndicator(); });
}

void QLYCurrentSession::crashReporterDidInitialize() { crashController()->initiateReporting(); }

// ---- The run

void QLYCurrentSession::initializeSessionWithRegistrationInfo(const std::shared_ptr<QLYSettings>& settings,
                                                              const base::Value& initialConditions) {
    QLYLog("Fetched initial conditions:\n%@", initialConditions);
    QLYRegisterSettingsArchiveClasses();
    // Without settings nothing is archived under their name and the storage budget stays as it
    // was; the conditions are archived either way. The cast to unsigned needs a positive budget,
    // which the setter ensures by putting the default in place of zero or less.
    if (settings) {
        fileManager()->archiveObject(settings, QLYApplicationInfoFileName);
        fileManager()->setPacketStorageBudget(static_cast<std::uint64_t>(settings->packetStorageBudget()));
    }
    fileManager()->archiveValue(initialConditions, QLYApplicationInitialConditionsFileName);
}

void QLYCurrentSession::runSessionWithUserEmail(const std::string& userEmail, const std::string& password) {
    // Kept beyond this call: retries and key renewals log in with the same pair, and a failure
    // names its e-mail in the notification.
    lastLogin_ = std::make_pair(userEmail, password);
    // Another login replaces the one that waits to be tried again.
    stopLoginRetry();
    loginRetryDelay_.reset();
    sendLogin();
}

// Shared by the first login, its retries and key renewals. Conditions are read from the folder
// each time, so a later attempt sends what was archived for this run; missing settings are
// replaced by default ones.
void QLYCurrentSession::sendLogin() {
    if (!lastLogin_) return;
    auto runSettings = settings();
    if (!runSettings) runSettings = std::make_shared<QLYSettings>();
    auto conditions = fileManager()->unarchiveValueFromFile(QLYApplicationInitialConditionsFileName);
    authenticationService()->loginWithInfo(*runSettings, conditions, timestampId(), lastLogin_->first,
                                           lastLogin_->second);
}

void QLYCurrentSession::stopLoginRetry() {
    if (loginRetryTimer_) loginRetryTimer_->invalidate();
    loginRetryTimer_.reset();
}

// Weight gathered before the login answer still counts. With 80 collected so far, 80 > 50 holds
// and the push happens here, without waiting for another record.
void QLYCurrentSession::startSessionHandle() {
    logsWeightTreshold_ = WeightThreshold;
    attemptToPushData();
}

// ---- Records

void QLYCurrentSession::logDataObjectFromNotification(const base::Notification& notification) {
    auto record = std::dynamic_pointer_cast<QLYDataObject>(notification.object());
    if (!record) return;
    // A record at exactly the minimal level passes, and at the initial level 0 every record does.
    // The filter applies only to records that come by notification; a direct call of logObject
    // skips it.
    if (static_cast<std::uint32_t>(record->logLevel()) >= minimalLogLevel_) logObject(record);
}

void QLYCurrentSession::logObject(const std::shared_ptr<QLYDataObject>& record) {
    if (!record) return;
    if (!base::Thread::isMainThread()) {
        // The strong pointer keeps the session alive until the record is written, even if its
        // owner lets go of it in the meantime.
        auto self = sharedAs<QLYCurrentSession>();
        base::performOnMainThread([self, record] { self->logOnMainThread(record); });
        return;
    }
    logOnMainThread(record);
}

void QLYCurrentSession::logOnMainThread(const std::shared_ptr<QLYDataObject>& record) {
    // Written first, weighed second: if willAppendRecordOfSize cuts the log during this call, the
    // weight drops to 0 and this record then counts toward the new packet, the one it is written
    // to.
    QLYSession::logObject(record);
    currentSessionLogsWeight_ += record->dataObjectWeight();
    QLYLog("Current session weight: %1.0f maximal weight: %1.0f", currentSessionLogsWeight_, logsWeightTreshold_);
    attemptToPushData();
}

void QLYCurrentSession::willAppendRecordOfSize(size_t byteCount) {
    // The cut comes before the append, so the record opens a new log instead of making the present
    // one too large. This check is about size alone and applies during a flush as well.
    if (logWouldOutgrowAPacket(byteCount)) cutAndPush(false);
}

bool QLYCurrentSession::shouldPushData() const {
    // Strictly greater: a weight of exactly 50 does not push yet. Below the threshold the file
    // manager can still ask for a cut, also before the login answer.
    if (currentSessionLogsWeight_ > logsWeightTreshold_) return true;
    return fileManager()->shouldPrepareFileForSending();
}

void QLYCurrentSession::attemptToPushData() {
    if (!flushing_ && shouldPushData()) cutAndPush(false);
}

void QLYCurrentSession::cutAndPush(bool forced) {
    // The weight describes only the open log, so it starts again from 0 with each cut. Cutting
    // precedes the push so that the new packet is already there to be sent.
    currentSessionLogsWeight_ = 0;
    fileManager()->prepareFileForSending();
    pushDataForced(forced);
}

void QLYCurrentSession::flushData() {
    if (!base::Thread::isMainThread()) {
        auto self = sharedAs<QLYCurrentSession>();
        // The second argument makes the caller wait, so the log has been cut by the time flushData
        // returns on any thread.
        base::performOnMainThread([self] { self->flushData(); }, true);
        return;
    }
    // Checked before the marker is logged. Afterwards the log would no longer be empty, and each
    // flush without new records would send a packet holding just a marker.
    if (fileManager()->isLogEmpty()) return;
    // The marker must not tip the weight into a cut of its own: the flush's packet is the forced one.
    flushing_ = true;
    const QLYCustomConditionDataGroup marker(base::Value{{"quillory", "flush"}},
                                             QLYSettings::sendPrivateDataInConditions());
    // Posted at once, not when idle: the marker has to be in the log before the cut below, and
    // while flushing_ is still set. It takes the usual path through the level filter.
    QLYPostNotificationNow(QLYLogDataObjectNotification,
                           std::make_shared<QLYConditionObject>(*marker.dictionaryRepresentation(), std::nullopt));
    flushing_ = false;
    fileManager()->createForceSendIndicator();
    cutAndPush(true);
}

// ---- Push hooks

void QLYCurrentSession::noFilesAvailableForPush() { schedulePush(PushInterval); }

void QLYCurrentSession::willBeginUploadingData() {
    // One task covers the upload. Beginning another while one is open would overwrite its
    // identifier, and the first could no longer be ended.
    if (backgroundTaskId_ == base::InvalidBackgroundTask) executeBackgroundTask();
}

void QLYCurrentSession::didFinishUploadingData() {
    if (backgroundTaskId_ != base::InvalidBackgroundTask) invalidateBackgroundTask();
}

void QLYCurrentSession::executeBackgroundTask() {
    auto weak = weakAs<QLYCurrentSession>();
    // When the system's background time runs out the task is ended here; didFinishUploadingData
    // then finds the invalid identifier and does not end it a second time.
    backgroundTaskId_ = base::Application::shared().beginBackgroundTask([weak] {
        if (auto self = weak.lock()) self->invalidateBackgroundTask();
    });
}

void QLYCurrentSession::invalidateBackgroundTask() {
    base::Application::shared().endBackgroundTask(backgroundTaskId_);
    backgroundTaskId_ = base::InvalidBackgroundTask;
}

// ---- Memory-warning indicator and the app's life cycle

void QLYCurrentSession::touchMemoryIndicator() { fileManager()->touchMemoryWarningIndicator(); }

void QLYCurrentSession::createMemoryWarningIndicator() {
    QLYLog("%@", "Creating memory warning indicator...");
    fileManager()->createMemoryWarningIndicator();
}

void QLYCurrentSession::clearMemoryWarningIndicator() {
    QLYLog("%@", "Clearing memory warning indicator...");
    fileManager()->removeMemoryWarningIndicator();
}

void QLYCurrentSession::applicationDidEnterBackground() {
    // Removed first, so that an app the system ends while it is in the background is not reported
    // as a memory kill at the next launch.
    clearMemoryWarningIndicator();
    pushData();
}

void QLYCurrentSession::applicationCrahsedWithHighLevelException(const base::Exception& exception) {
    fileManager()->createForceSendIndicator();
    // The exception is this run's cause of death. An indicator left behind could add a memory-kill
    // issue for the same end at the next launch.
    clearMemoryWarningIndicator();
    crashController()->handleException(exception);
}

// ---- Login answers and a refused key

void QLYCurrentSession::sessionDescriptorAvailable(const std::shared_ptr<QLYSessionDescriptor>& descriptor) {
    QLYSession::sessionDescriptorAvailable(descriptor);
    loginRetryDelay_.reset();
    // Returning early also keeps the first descriptor and posts no second update notification.
    if (renewingSessionKey_) {
        // Only the key was missing: the run's state stays as the first answer set it.
        renewingSessionKey_ = false;
        pushData();
        return;
    }
    // Stored before the post, since the receivers read the descriptor from this session.
    sessionDescriptor_ = descriptor;
    base::NotificationCenter::defaultCenter().post(QLYApplicationUpdateAvailableNotification,
                                                   sharedAs<QLYCurrentSession>());
    // Packets cut while the run had no key (a login that got through only on a later attempt)
    // go now, not with the next record that happens to pass the threshold.
    pushData();
}

void QLYCurrentSession::loginFailedWithError(const std::optional<std::string>& error) {
    // The flag is cleared before renewSessionKey is called below, whose guard would otherwise take
    // the failed renewal for one still running and return. The old value decides between the two
    // kinds of retry, so a failure arms at most one of them.
    const bool wasRenewing = std::exchange(renewingSessionKey_, false);
    if (lastLogin_) forgetSavedLoginIfRefused(error, lastLogin_->first);
    // Without a key nothing is sent for the rest of the run: a renewal that did not get through
    // is tried again a minute later, unless the server refused the login itself.
    if (wasRenewing && error != QLYErrorBadCredentials && error != QLYErrorBadApplication) renewSessionKey();
    // A first login that reached no service leaves the run without a key: it goes again later.
    if (!wasRenewing && lastLogin_ && QLYLoginRetryDelay::isRetriedFailure(error)) {
        const double wait = loginRetryDelay_.next();
        QLYLog("The login found no service; it is sent again in %1.0f s", wait);
        stopLoginRetry();
        loginRetryTimer_ = base::Timer::scheduledWithWeakTarget(wait, false, sharedAs<QLYCurrentSession>(),
                                                                [](QLYCurrentSession& s, base::Timer&) {
                                                                    // Cleared before sending, so loginRetryTimer() shows
                                                                    // no armed timer while the attempt is under way.
                                                                    s.loginRetryTimer_.reset();
                                                                    s.sendLogin();
                                                                });
    }
    base::Value userInfo = base::Value::object();
    if (error) userInfo[QLYSessionHandleLoginErrorKey] = *error;
    if (lastLogin_) userInfo[QLYSessionHandleLoginEmailKey] = lastLogin_->first;
    // Receivers get a null value, not an empty object, when there is neither an error nor a login
    // to name.
    if (userInfo.empty()) userInfo = nullptr;
    base::NotificationCenter::defaultCenter().post(QLYSessionHandleFailedToLogin, sharedAs<QLYCurrentSession>(),
                                                   std::move(userInfo));
}

// May be called for several refused requests in a row; the guard in renewSessionKey turns them
// into one login.
void QLYCurrentSession::mapiRequestFailedWithBadSessionError(const std::shared_ptr<QLYMAPIRequest>&) {
    // Sending the same packets with the refused key again would be refused for ever.
    fileManager()->forgetSessionKey();
    renewSessionKey();
}

void QLYCurrentSession::renewSessionKey() {
    // Returns if a renewal is running, if one is already waiting for its time, or if no login was
    // made whose credentials could be used again.
    if (renewingSessionKey_ || renewalTimer_ || !lastLogin_) return;
    // The interval counts from the start of the last renewal. One sent at 1000 that fails at 1003
    // gives 1000 + 60 - 1003 = 57 seconds to wait; the first renewal of a run waits 0 and goes at
    // once.
    const double wait =
        lastSessionKeyRenewal_ ? *lastSessionKeyRenewal_ + SessionKeyRenewalInterval - base::Clock::now() : 0;
    if (wait > 0) {
        renewalTimer_ = base::Timer::scheduledWithWeakTarget(wait, false, sharedAs<QLYCurrentSession>(),
                                                             [](QLYCurrentSession& s, base::Timer&) {
                                                                 // Must be cleared before the call, because the guard
                                                                 // returns while renewalTimer_ is set and the renewal
                                                                 // would never be sent.
                                                                 s.renewalTimer_.reset();
                                                                 s.renewSessionKey();
                                                             });
        return;
    }
    QLYLog("%@", "The server refused the session key; logging in again");
    lastSessionKeyRenewal_ = base::Clock::now();
    // Set before the login goes out, so that its answer is taken as a renewal however soon it
    // comes.
    renewingSessionKey_ = true;
    sendLogin();
}

}  // namespace qly
