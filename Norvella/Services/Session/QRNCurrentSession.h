#pragma once
// The live session of this run, a singleton of the default module: every log record, condition
// record and issue of the SDK goes to its logObject, from any thread. It decides when the log is
// cut into a copy for sending and asks the uploader to push, keeps the memory-warning indicator
// alive while the app is in the foreground, and tells its session handler how the login went.
//
// Everything runs on the main thread; the entry points other threads reach move themselves there.

#include "Norvella/Services/Session/QRNSession.h"
#include "Platform/Foundation/Application.h"
#include "Platform/Foundation/Value.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace base {
class Exception;
class ExitStep;
class Notification;
class NotificationCenter;
class Timer;
}  // namespace base

namespace qrn {

class QRNCurrentSession;
class QRNWeakTimerFactory;

// The session handler. Every method is optional.
class QRNCurrentSessionDelegate {
public:
    virtual ~QRNCurrentSessionDelegate() = default;
    // currentSession:failedToLoginWithError:
    virtual void failedToLoginWithError(QRNCurrentSession& /*session*/, const base::ErrorPtr& /*error*/) {}
    // currentSession:didReceiveSessionDescriptor:
    virtual void didReceiveSessionDescriptor(QRNCurrentSession& /*session*/,
                                             const std::shared_ptr<QRNSessionDescriptor>& /*descriptor*/) {}
    // The server refused the session's key. Answers whether a new login is on its way; without
    // one, the copies wait on disk.
    virtual bool currentSessionNeedsNewSessionKey(QRNCurrentSession& /*session*/) { return false; }
};

class QRNCurrentSession : public QRNSession {
public:
    static constexpr double MemoryIndicatorTouchInterval = 2.0;
    // Two raised to 63: out of reach until the session handle starts.
    static constexpr double UnreachableWeightThreshold = 9223372036854775808.0;
    static constexpr double WeightThreshold = 50.0;
    // A refused session key is renewed at most this often.
    static constexpr double SessionKeyRenewalInterval = 60.0;
    // A login that failed for a transient reason is tried again after this, doubling up to the cap.
    static constexpr double LoginRetryFirstDelay = 60.0;
    static constexpr double LoginRetryMaxDelay = 600.0;

    QRNCurrentSession() = default;
    ~QRNCurrentSession() override;

    static di::Requirements injectionRequires();
    void awakeFromInjection();

    // Archives the settings and the initial conditions, then turns crash capture on.
    void initializeSessionWithInitialConditions(const base::Value& initialConditions);
    // Sends the login with the archived initial conditions; the answer comes back through
    // sessionDescriptorAvailable or loginFailedWithError.
    void runSessionWithUserEmail(const std::string& userEmail, const std::string& password);
    // Threshold 50, then a first push attempt; copies waiting for a key go out in any case.
    void startSessionHandle();

    // Any thread.
    void logObject(std::shared_ptr<QRNDataObject> object) override;
    // Log records below the minimal level are dropped; issues and conditions always pass.
    bool shouldLogObject(const QRNDataObject& object) const;
    bool shouldPushData() const;
    void attemptToPushData();
    // Logs the flush marker, marks the session for sending and pushes; nothing for an empty log.
    virtual void flushData();
    void logDataObjectFromNotification(const base::Notification& notification);

    void createMemoryWarningIndicator();
    virtual void clearMemoryWarningIndicator();
    void touchMemoryIndicator();
    void applicationDidEnterBackground();
    // The process's uncaught exception (the name is spelled so): marked for sending, then recorded.
    virtual void applicationCrahsedWithHighLevelException(const base::Exception& exception);

    // A time-out, a server error or an answer without a key is tried again on a growing delay;
    // a refusal by name (such as "BAD_CREDENTIALS") is not.
    void sessionDescriptorAvailable(const std::shared_ptr<QRNSessionDescriptor>& descriptor) override;
    void loginFailedWithError(const base::ErrorPtr& error) override;
    // The delay before the pending retry; none without one.
    std::optional<double> loginRetryDelay() const;

    // Upload queue: moved to the main thread and waited for there.
    void logFilesUploaderWillBeginUploadingData(QRNLogFilesUploader& uploader) override;
    void logFilesUploaderDidFinishUploadingData(QRNLogFilesUploader& uploader) override;
    // Upload queue: the handler is asked for a new login, on the main thread.
    void logFilesUploaderFinishedWithBadSessionError(QRNLogFilesUploader& uploader) override;
    // Upload queue: the records that waited for the pushes are cut, on the main thread.
    void logFilesUploaderBecameIdle(QRNLogFilesUploader& uploader) override;
    void executeBackgroundTask();
    void invalidateBackgroundTask();

    std::shared_ptr<QRNCurrentSessionDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QRNCurrentSessionDelegate> delegate) { delegate_ = std::move(delegate); }
    std::int32_t minimalLogLevel() const { return minimalLogLevel_.load(); }
    void setMinimalLogLevel(std::int32_t level) { minimalLogLevel_.store(level); }
    // The e-mail of the login in progress or done; none after a failed login.
    const std::optional<std::string>& loggedInUserEmail() const { return loggedInUserEmail_; }
    double currentSessionLogsWeight() const { return currentSessionLogsWeight_; }
    double logsWeightTreshold() const { return logsWeightTreshold_; }
    base::BackgroundTaskIdentifier backgroundTaskId() const { return backgroundTaskId_; }
    const std::shared_ptr<base::Timer>& memoryIndicationTouchTimer() const { return memoryIndicationTouchTimer_; }

    std::shared_ptr<base::NotificationCenter> notificationCenter;
    std::shared_ptr<QRNWeakTimerFactory> timerFactory;

private:
    void logOnMainThread(const std::shared_ptr<QRNDataObject>& object);
    // The current log becomes a copy for sending. Copies are named by the time of the cut, so a
    // second cut within the same tick of the clock waits for the next one rather than replace the
    // first copy.
    void prepareFileForSending();
    void cutDeferredLog();
    // Cuts a copy and pushes it; while a push is under way the records wait in the log instead,
    // and are cut once when the push ends (a copy per record would only be merged again).
    void cutAndPush();
    // A record that would take the log past a packet's size cuts it first (the copy would keep
    // only the newest records), also while records wait for a push; the copy goes as pushes go.
    bool willAppendRecord(size_t byteCount) override;
    // QA mode always; market mode once an issue, a crash or a flush marked the session.
    bool mayPushCopies() const;
    void renewSessionKey();
    void renewSessionKeyNow();
    void sendLogin();
    void scheduleLoginRetry();
    void retryLogin();
    void cancelLoginRetry();

    std::weak_ptr<QRNCurrentSessionDelegate> delegate_;
    std::atomic<std::int32_t> minimalLogLevel_{0};
    std::optional<std::string> loggedInUserEmail_;
    std::shared_ptr<base::Timer> memoryIndicationTouchTimer_;
    // Any orderly end of the process (exit, return from main, the platform's exit) is a clean end.
    std::shared_ptr<base::ExitStep> clearIndicatorAtExit_;
    double currentSessionLogsWeight_ = 0;
    double logsWeightTreshold_ = UnreachableWeightThreshold;
    base::BackgroundTaskIdentifier backgroundTaskId_ = base::InvalidBackgroundTask;
    std::shared_ptr<base::Timer> deferredCutTimer_;
    // Records wait in the log for the push under way to end.
    bool cutAfterPush_ = false;
    // The log's length when its records last began to wait: a flush that finds no record after
    // them finds the log as empty as it would be had they been cut.
    std::uint64_t waitingLogSize_ = 0;
    bool renewingSessionKey_ = false;
    std::optional<double> lastSessionKeyRenewal_;
    std::shared_ptr<base::Timer> renewalTimer_;
    // The login last asked for, sent again by the retry timer.
    std::optional<std::pair<std::string, std::string>> lastLogin_;
    double loginRetryDelay_ = 0;
    std::shared_ptr<base::Timer> loginRetryTimer_;
};

}  // namespace qrn
