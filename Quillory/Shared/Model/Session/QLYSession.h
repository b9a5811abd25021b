#pragma once
// What the current session and every resumed earlier session have in common: one folder named by
// a run's timestamp, the records logged into it, and the push that sends its cut packets to the
// server, hands the upload addresses of the answers to the attachment uploader and arms the next
// push. Subclasses fill the hooks. Main thread only.
//
// Made through make(): the hooks are virtual, so creation finishes after construction.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Timer.h"
#include "Quillory/Shared/Model/QLYDataObject.h"
#include "Quillory/Shared/Model/QLYSessionDescriptor.h"
#include "Quillory/Shared/Services/Network/QLYMAPIRequest.h"
#include "Quillory/Shared/Services/QLYNetworkServices.h"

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
    bool currentDataPushIsFinished() const { return currentlySentFiles_.empty(); }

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
};

// The default settings the sessions' crash controllers use (the facade's, once it has made them).
const QLYSettings& QLYSessionCrashSettings();
void QLYSetSessionCrashSettings(std::shared_ptr<QLYSettings> settings);

}  // namespace qly
