#pragma once
// What the current session and every resumed earlier session have in common: one folder named by
// a run's timestamp, the records logged into it, and the push that sends its cut packets to the
// server, hands the upload addresses of the answers to the attachment uploader and arms the next
// push. Subclasses fill the hooks. Main thread only.
//
// Everything the session sends (its packets and its screenshot uploads) goes one request at a time
// through its one retry clock: a transient failure sets the clock, and until it ends nothing is
// sent (a push asked for meanwhile only marks work waiting); then one request probes, and the rest
// follow only once it succeeds.
//
// Made through make(): the hooks are virtual, so creation finishes after construction.

#include "Platform/Components/RetryClock/RetryClock.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Timer.h"
#include "Quillory/Shared/Model/QLYDataObject.h"
#include "Quillory/Shared/Model/QLYSessionDescriptor.h"
#include "Quillory/Shared/Services/Network/QLYMAPIRequest.h"
#include "Quillory/Shared/Services/QLYNetworkServices.h"

#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace qly {

class QLYAttachment;
class QLYCrashController;
class QLYFileManagerService;
class QLYNetworkServiceProtocol;
class QLYSettings;

inline constexpr const char* QLYApplicationInfoFileName = "QLYApplicationInfoFileName.txt";
inline constexpr const char* QLYApplicationInitialConditionsFileName = "QLYApplicationInitialConditionsFileName.txt";
inline constexpr const char* QLYTestCycleFileName = "_testCycle";
inline constexpr const char* QLYErrorBadSession = "BAD_SESSION";
inline constexpr const char* QLYErrorBadCredentials = "BAD_CREDENTIALS";
inline constexpr const char* QLYErrorBadApplication = "BAD_APPLICATION";

class QLYSession : public base::Object, public QLYMAPIRequestObserver, public QLYAuthenticationServiceCallbackProtocol {
public:
    static constexpr double PushInterval = 60.0;
    // The first wait after a transient failure (the push's wait after a server error); it doubles
    // with each failure in a row up to ten minutes.
    static constexpr double RetryDelay = 120.0;
    // Sends of one upload that meet a transient failure before it is given up.
    static constexpr int UploadAttempts = 3;

    template <typename T, typename... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        auto session = std::shared_ptr<T>(new T(std::forward<Args>(args)...));
        static_cast<QLYSession&>(*session).didCreate();
        return session;
    }
    ~QLYSession() override;

    const std::string& timestampId() const { return timestampId_; }
    std::string basePath() const;
    const std::shared_ptr<QLYFileManagerService>& fileManager() const { return fileManager_; }
    const std::shared_ptr<QLYCrashController>& crashController() const { return crashController_; }
    const std::shared_ptr<QLYAuthenticationService>& authenticationService() const { return authenticationService_; }
    const std::set<std::string>& currentlySentFiles() const { return currentlySentFiles_; }
    long long retryCount() const { return retryCount_; }
    const retry::RetryClock& retryClock() const { return retryClock_; }
    // Uploads waiting for their turn (or for the retry clock), none in flight counted.
    size_t waitingUploads() const { return uploadsWaiting_.size(); }
    // The armed one-shot timer of the next push, if any.
    std::shared_ptr<base::Timer> autosendingTimer() const { return autosendingTimer_; }

    // The settings archived in the folder (earlier versions' record converted); none without.
    std::shared_ptr<QLYSettings> settings() const;
    // Appends the record's JSON to the log; an issue's attachments move into the folder first.
    virtual void logObject(const std::shared_ptr<QLYDataObject>& record);
    void moveAttachmentsToPersistentStorage(const std::vector<std::shared_ptr<QLYAttachment>>& attachments);

    void pushData() { pushDataForced(false); }
    void pushDataForced(bool forced);
    void receivedResponse(const std::shared_ptr<QLYMAPIResponse>& response,
                          const std::shared_ptr<QLYMAPIRequest>& request) override;
    void sendAttachmentsWithServerResponse(const base::Value& answer);
    void checkIfShouldScheduleNextDataPush();
    bool currentDataPushIsFinished() const { return !pushUnderWay_ && currentlySentFiles_.empty() && !uploadInFlight_; }
    // A screenshot upload of this session: it waits its turn behind the request in flight and the
    // retry clock; a transient failure sends it again when the clock ends, a few times at most.
    void sendUpload(const QLYMAPIRequestPtr& request);

    void setTestCycle(const std::shared_ptr<QLYTestCycle>& testCycle);
    std::shared_ptr<QLYTestCycle> testCycle() const;
    void removeMemoryWarningIndicator();
    // The file store drops its log and the session's timers stop: the folder goes next.
    virtual void cleanupBeforeRemoval();

    // Saves the session key of the answer in the folder.
    void sessionDescriptorAvailable(const std::shared_ptr<QLYSessionDescriptor>& descriptor) override;
    void loginFailedWithError(const std::optional<std::string>& error) override { (void)error; }

protected:
    QLYSession(std::string timestampPathComponent, std::shared_ptr<QLYNetworkServiceProtocol> networkService);
    // The rest of creation; ends with crashReporterDidInitialize.
    virtual void didCreate();

    // Hooks.
    virtual void crashReporterDidInitialize() {}
    virtual void noFilesAvailableForPush() {}
    virtual void willBeginUploadingData() {}
    virtual void didFinishUploadingData() {}
    virtual void mapiRequestFailedWithBadSessionError(const std::shared_ptr<QLYMAPIRequest>& request) { (void)request; }
    // Before a record of that many bytes is appended: a packet keeps only the newest 819,200 bytes
    // of a log, so a log the record would take past that is cut first (no record is dropped).
    virtual void willAppendRecordOfSize(size_t byteCount);
    bool logWouldOutgrowAPacket(size_t byteCount) const;

    // Stops and forgets the armed push timer (a push started by another trigger replaces it).
    void stopAutosendingTimer();
    void schedulePush(double seconds);
    // Wrong credentials are not kept: the saved login of that e-mail goes, archive and keychain.
    static void forgetSavedLoginIfRefused(const std::optional<std::string>& error, const std::string& userEmail);
    const std::shared_ptr<QLYNetworkServiceProtocol>& networkService() const { return networkService_; }

private:
    // Sends the next waiting upload or packet when nothing is in flight and the clock allows it.
    void sendNextRequest();
    // The request sent; none when the packet is gone or the key is missing.
    QLYMAPIRequestPtr sendPacket(const std::string& path);
    void uploadAnswered(const std::shared_ptr<QLYMAPIResponse>& response, const QLYMAPIRequestPtr& request);
    void finishPush();

    std::shared_ptr<QLYNetworkServiceProtocol> networkService_;
    std::string timestampId_;
    std::shared_ptr<QLYFileManagerService> fileManager_;
    std::shared_ptr<QLYAuthenticationService> authenticationService_;
    std::set<std::string> currentlySentFiles_;
    std::shared_ptr<QLYCrashController> crashController_;
    std::shared_ptr<base::Timer> autosendingTimer_;
    long long retryCount_ = 0;
    // A forced push asked for while another was under way.
    bool forcedPushWaiting_ = false;
    retry::RetryClock retryClock_{RetryDelay};
    // The push under way: its packets not yet sent, its force and test cycle.
    bool pushUnderWay_ = false;
    std::deque<std::string> pushQueue_;
    bool pushForced_ = false;
    std::optional<base::Value> pushTestCycleId_;
    std::deque<QLYMAPIRequestPtr> uploadsWaiting_;
    bool uploadInFlight_ = false;
    // The request sent as the clock's probe, until its answer.
    QLYMAPIRequestPtr probe_;
};

// The default settings the sessions' crash controllers use (the facade's, once it has made them).
const QLYSettings& QLYSessionCrashSettings();
void QLYSetSessionCrashSettings(std::shared_ptr<QLYSettings> settings);

}  // namespace qly
