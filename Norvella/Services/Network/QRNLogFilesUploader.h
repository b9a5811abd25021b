#pragma once
// Pushes a session's ready-to-send copies to the QA service: each copy becomes a messages packet
// on the network thread, an accepted copy is deleted, and the screenshots the answer asks for are
// uploaded. With automatic sending (QA mode) the next push follows on a timer.
//
// Pushes, answers and screenshot bookkeeping run one at a time on the serial upload queue, so
// they never overlap; timers live on the main run loop.
//
// Every road of the session to the service goes through the uploader's one retry clock: a packet or
// screenshot that fails for a passing reason (no answer, a time-out, a 5xx, 429) sets it, and while
// it runs a push sends nothing (the copies wait on disk); when it ends one packet probes, and the
// waiting copies follow once it is accepted.
//
// A push asked for while one is under way (a flush) runs as soon as it ends, in both modes. Without
// automatic sending (market mode) the session asks for every push, so nothing may wait for a timer
// that never comes: a push with a refused packet is tried again after the retry delay, and copies
// cut in a burst go
// out merged into one packet (never one that was sent before, in this start or an earlier one, so
// a packet id always names the same records).

#include "Norvella/Model/Session/QRNTestCycle.h"
#include "Norvella/Model/Settings/QRNSetting.h"
#include "Norvella/Services/Network/QRNAttachmentUploader.h"
#include "Norvella/Services/Network/QRNLogFilesUploaderDelegate.h"
#include "Norvella/Services/Network/QRNMAPIRequest.h"
#include "Norvella/Services/Network/QRNMAPIResponse.h"
#include "Norvella/Services/Network/QRNNetworkService.h"
#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Norvella/Utility/QRNWeakTimerFactory.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Components/RetryClock/RetryClock.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/Timer.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace qrn {

class QRNLogFilesUploader : public base::Object, public QRNMAPIRequestDelegate, public QRNAttachmentUploaderDelegate {
public:
    static constexpr double AutoSendingInterval = 60.0;

    // initWithFileManagerService: — the session's file store.
    using injectionInitializer = di::Initializer<std::shared_ptr<QRNFileManagerService>>;
    explicit QRNLogFilesUploader(std::shared_ptr<QRNFileManagerService> fileManagerService);
    ~QRNLogFilesUploader() override;

    static di::Requirements injectionRequires();
    void awakeFromInjection();

    // Any thread: queues one push.
    virtual void pushData();
    // Upload queue: sends one packet file.
    void pushFilePath(const std::string& fullPath, const std::string& sessionKey);
    // Main thread: the packet's answer, handled on the upload queue.
    void receivedResponse(const QRNMAPIResponsePtr& response, const QRNMAPIRequestPtr& request) override;
    // Any thread: a screenshot uploader is done, booked on the upload queue.
    void attachmentUploaderFinishedSending(const std::shared_ptr<QRNAttachmentUploader>& uploader) override;

    // Upload queue.
    void sendAttachmentsWithServerResponse(const std::optional<base::Value>& content);
    void checkIfShouldScheduleNextDataPush();
    bool currentDataPushIsFinished() const;
    // Any thread: whether a push is asked for, or its packets or screenshots are on their way.
    // It turns false just before the delegate hears logFilesUploaderBecameIdle, so one who sees
    // it true hears of the end.
    virtual bool pushUnderWay() const { return pushUnderWay_.load(); }
    // Any thread: whether the last push that sent ended with a refused packet, or the retry clock
    // runs, so that the copies wait for the retry delay.
    bool waitsToRetry() const { return waitsToRetry_.load() || retryClock_->isWaiting(); }
    // The session's retry clock, shared with its screenshot uploads.
    const std::shared_ptr<retry::RetryClock>& retryClock() const { return retryClock_; }

    // Main thread; from another thread they run there later, in the order they were asked for.
    void resetAutoSendingTimer();
    void startAutoSendingTimer();
    void scheduleTimerNextDataPush();

    std::shared_ptr<QRNLogFilesUploaderDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QRNLogFilesUploaderDelegate> delegate) { delegate_ = std::move(delegate); }
    bool autoSending() const { return autoSending_.load(); }
    void setAutoSending(bool autoSending) { autoSending_.store(autoSending); }
    std::shared_ptr<QRNTestCycle> testCycle() const;
    void setTestCycle(std::shared_ptr<QRNTestCycle> testCycle);
    // 1 when the latest packet answer was "INTERNAL_SERVER_ERROR", else 0.
    long networkRetryCount() const { return networkRetryCount_.load(); }
    // Main thread.
    const std::shared_ptr<base::Timer>& autoSendingTimer() const { return autoSendingTimer_; }

    std::shared_ptr<QRNNetworkService> networkService;
    std::shared_ptr<QRNFileManagerService> fileManagerService;
    std::shared_ptr<base::OperationQueue> uploaderOperationQueue;
    std::shared_ptr<QRNAttachmentUploaderFactory> uploaderFactory;
    std::shared_ptr<QRNPrivateSetting> settings;
    std::shared_ptr<QRNWeakTimerFactory> timerFactory;

private:
    void push();
    // Upload queue: the push asked for ended without sending, or the sending one finished.
    void becomeIdle();
    void handleResponse(const QRNMAPIResponsePtr& response, const QRNMAPIRequestPtr& request);
    void scheduleTimer(double interval);
    // Joins runs of copies never sent before into one packet each, within the size cap; answers
    // the files left to send, in order.
    std::vector<std::string> mergeWaitingCopies(const std::vector<std::string>& paths);
    // Upload queue: a push met the running retry clock; the next one comes when it ends.
    void waitForRetryClock();
    bool copiesWait() const;

    std::weak_ptr<QRNLogFilesUploaderDelegate> delegate_;
    std::atomic<bool> autoSending_{false};
    mutable std::mutex testCycleMutex_;
    std::shared_ptr<QRNTestCycle> testCycle_;
    std::atomic<long> networkRetryCount_{0};

    // Upload queue only.
    std::set<std::string> currentlySentFiles_;
    std::set<std::shared_ptr<QRNAttachmentUploader>> currentlySentAttachments_;
    // Names of the copies sent at least once, by this run or an earlier one.
    std::set<std::string> attemptedFiles_;
    bool attemptedFilesLoaded_ = false;
    // Names taken out (copies held back unsent) that the stored list still holds.
    bool attemptedNamesUnsaved_ = false;
    bool pushAskedWhileBusy_ = false;
    bool packetRefused_ = false;
    // The push under way sends the one packet that probes the service after a failure.
    bool probing_ = false;
    // The copies the probe left waiting go as soon as it is accepted.
    bool probeAccepted_ = false;
    bool followsProbe_ = false;
    const std::shared_ptr<retry::RetryClock> retryClock_ = std::make_shared<retry::RetryClock>(AutoSendingInterval);
    std::atomic<bool> pushUnderWay_{false};
    std::atomic<bool> waitsToRetry_{false};

    // Main thread only: touched only in the blocks that QRNRunOnMainThread runs.
    std::shared_ptr<base::Timer> autoSendingTimer_;
    // Set on the main thread while a timer is stored.
    std::atomic<bool> timerPending_{false};
};

}  // namespace qrn
