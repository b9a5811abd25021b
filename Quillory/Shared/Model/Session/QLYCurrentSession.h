#pragma once
// The session of the running program: receives every record the SDK logs (through
// QLYLogDataObjectNotification), weighs them, cuts the log into a packet and pushes it when the
// weight passes the threshold or the log would outgrow a packet, keeps the memory-warning
// indicator that tells the next launch whether this run was killed, and logs in with the server,
// reporting the result by notification. Main thread (records from other threads move there).

#include "Platform/Foundation/Application.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Quillory/Shared/Model/Session/QLYSession.h"
#include "Quillory/Shared/Services/Network/QLYLoginRetryDelay.h"

#include <cstdint>
#include <optional>
#include <memory>
#include <string>

namespace base {
class ExitStep;
}

namespace qly {

class QLYCurrentSession : public QLYSession {
public:
    static constexpr double UnreachableWeightThreshold = 9223372036854775808.0;
    static constexpr double WeightThreshold = 50.0;
    static constexpr double MemoryIndicatorTouchInterval = 2.0;
    // A server that refuses every session key gets at most one new login a minute.
    static constexpr double SessionKeyRenewalInterval = 60.0;

    // initWithTimestampPathComponent:networkService:
    static std::shared_ptr<QLYCurrentSession> make(std::string timestampPathComponent,
                                                   std::shared_ptr<QLYNetworkServiceProtocol> networkService) {
        return QLYSession::make<QLYCurrentSession>(std::move(timestampPathComponent), std::move(networkService));
    }
    ~QLYCurrentSession() override;

    // Archives the settings and the initial conditions into the folder.
    void initializeSessionWithRegistrationInfo(const std::shared_ptr<QLYSettings>& settings,
                                               const base::Value& initialConditions);
    // Logs in with the folder's settings and initial conditions, the folder name as timestamp. A
    // login that reaches no service is sent again after a growing wait until one answers.
    void runSessionWithUserEmail(const std::string& userEmail, const std::string& password);
    // After the login answer: threshold 50, then a push when it is due.
    void startSessionHandle();

    std::uint32_t minimalLogLevel() const { return minimalLogLevel_; }
    void setMinimalLogLevel(std::uint32_t level) { minimalLogLevel_ = level; }
    double logsWeightTreshold() const { return logsWeightTreshold_; }
    double currentSessionLogsWeight() const { return currentSessionLogsWeight_; }
    base::BackgroundTaskIdentifier backgroundTaskId() const { return backgroundTaskId_; }

    void logDataObjectFromNotification(const base::Notification& notification);
    // Any thread: the record is written on the main thread, in posting order.
    void logObject(const std::shared_ptr<QLYDataObject>& record) override;
    bool shouldPushData() const;
    void attemptToPushData();
    // Main thread (called elsewhere, it runs there and waits): records the flush marker, cuts the
    // log and pushes it forced. Nothing happens on an empty log.
    void flushData();
    void touchMemoryIndicator();
    void createMemoryWarningIndicator();
    void clearMemoryWarningIndicator();
    void applicationDidEnterBackground();
    void applicationCrahsedWithHighLevelException(const base::Exception& exception);
    void executeBackgroundTask();
    void invalidateBackgroundTask();

    // The answer of the last login; QLYApplicationUpdateAvailableNotification's receiver reads it
    // here (the notification's sender is this session).
    const std::shared_ptr<QLYSessionDescriptor>& sessionDescriptor() const { return sessionDescriptor_; }
    // The armed timer of a failed login's next attempt, if any.
    const std::shared_ptr<base::Timer>& loginRetryTimer() const { return loginRetryTimer_; }
    void sessionDescriptorAvailable(const std::shared_ptr<QLYSessionDescriptor>& descriptor) override;
    void loginFailedWithError(const std::optional<std::string>& error) override;

protected:
    friend class QLYSession;
    using QLYSession::QLYSession;
    void didCreate() override;
    void crashReporterDidInitialize() override;
    void noFilesAvailableForPush() override;
    void willBeginUploadingData() override;
    void didFinishUploadingData() override;
    void mapiRequestFailedWithBadSessionError(const std::shared_ptr<QLYMAPIRequest>& request) override;
    void willAppendRecordOfSize(size_t byteCount) override;

private:
    void logOnMainThread(const std::shared_ptr<QLYDataObject>& record);
    void cutAndPush(bool forced);
    void sendLogin();
    void renewSessionKey();
    void stopLoginRetry();

    double logsWeightTreshold_ = UnreachableWeightThreshold;
    double currentSessionLogsWeight_ = 0;
    std::uint32_t minimalLogLevel_ = 0;
    base::BackgroundTaskIdentifier backgroundTaskId_ = base::InvalidBackgroundTask;
    std::shared_ptr<base::Timer> memoryIndicatorTimer_;
    // Any orderly end of the process (exit, return from main, the platform's exit) is a clean end.
    std::shared_ptr<base::ExitStep> clearIndicatorAtExit_;
    std::optional<std::pair<std::string, std::string>> lastLogin_;
    // A new login asked for because the server refused the key: its answer only renews the key.
    bool renewingSessionKey_ = false;
    // While the flush marker is logged (its weight never cuts a packet of its own).
    bool flushing_ = false;
    std::optional<double> lastSessionKeyRenewal_;
    std::shared_ptr<base::Timer> renewalTimer_;
    std::shared_ptr<base::Timer> loginRetryTimer_;
    QLYLoginRetryDelay loginRetryDelay_;
    std::shared_ptr<QLYSessionDescriptor> sessionDescriptor_;
};

}  // namespace qly
