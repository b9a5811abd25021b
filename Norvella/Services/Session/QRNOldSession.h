#pragma once
// The session of an earlier run, bound to the folder that run left behind. Building it examines how
// the run ended (a crash report, or a memory-warning indicator that tells of an abrupt end in the
// foreground) and logs an issue for it into the folder; resuming sends the folder with its saved
// session key, or logs in for it first with the run's own start time, or gives it up.
//
// Main thread only; the uploader's reports move themselves there.

#include "Norvella/Services/Session/QRNSession.h"

#include <memory>
#include <string>

namespace qrn {

class QRNOldSession;

class QRNOldSessionDelegate {
public:
    virtual ~QRNOldSessionDelegate() = default;
    // The session is done with (sent, refused, or nothing worth sending): its folder can go.
    virtual void oldSessionInvalidated(QRNOldSession& session) = 0;
    // The session gives up for this start, but its folder still holds copies: it stays for the next.
    virtual void oldSessionPostponed(QRNOldSession& session) = 0;
};

class QRNOldSession : public QRNSession {
public:
    // initWithTimestampPathComponent:
    using injectionInitializer = di::Initializer<std::string>;
    explicit QRNOldSession(std::string timestampPathComponent);
    ~QRNOldSession() override;

    // The run's own settings (when archived), the base set-up, then the examination.
    void awakeFromInjection();

    void checkIfApplicationExitedAbruptly();
    bool shouldPushSession() const;
    void attemptToResumeSession();
    void notifySessionNoLongerValid();

    // The re-login answered: the key is saved in the folder, then the folder is pushed.
    void sessionDescriptorAvailable(const std::shared_ptr<QRNSessionDescriptor>& descriptor) override;
    // "BAD_APPLICATION" gives the session up; "BAD_CREDENTIALS" leads to one anonymous login in
    // this start; anything else leaves the folder for a later start.
    void loginFailedWithError(const base::ErrorPtr& error) override;

    // A push is over: the session ends once every copy was accepted; a refused copy keeps it for
    // the uploader's next try. A refused key drops the key and leaves the folder for the next start.
    // All end on the main thread (waited for from the upload queue).
    void logFilesUploaderDidFinishUploadingData(QRNLogFilesUploader& uploader) override;
    void logFilesUploaderFinishedWithBadSessionError(QRNLogFilesUploader& uploader) override;
    void logFilesUploaderNoFilesAvailableForPush(QRNLogFilesUploader& uploader) override;

    std::shared_ptr<QRNOldSessionDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QRNOldSessionDelegate> delegate) { delegate_ = std::move(delegate); }
    // Whether the folder held its run's settings archive.
    bool hasArchivedSettings() const { return hasArchivedSettings_; }

    std::string description() const override;

private:
    std::shared_ptr<QRNPrivateSetting> unarchiveOwnSettings() const;
    std::optional<base::Value> archivedInitialConditions() const;
    void loginAnonymously(const base::Value& conditions);
    void endOnMainThread();
    bool copiesRemain() const;

    std::weak_ptr<QRNOldSessionDelegate> delegate_;
    bool hasArchivedSettings_ = false;
    bool anonymousLoginTried_ = false;
};

}  // namespace qrn
