#pragma once
// The sessions of earlier runs. At start, before the new run's folder exists, the handler opens
// every session folder as an old session, which turns a crash report or a leftover memory-warning
// indicator into a CRASH issue, cuts what is left of the log into a packet, logs in again when the
// run never got a session key, pushes everything, and is removed with its folder once nothing is
// left. Main thread only.

#include "Platform/Foundation/NotificationCenter.h"
#include "Quillory/Shared/Model/Session/QLYSession.h"

#include <memory>
#include <string>
#include <vector>

namespace qly {

class QLYOldSession : public QLYSession {
public:
    static std::shared_ptr<QLYOldSession> make(std::string timestampPathComponent,
                                               std::shared_ptr<QLYNetworkServiceProtocol> networkService) {
        return QLYSession::make<QLYOldSession>(std::move(timestampPathComponent), std::move(networkService));
    }
    ~QLYOldSession() override;

    void checkIfApplicationExitedAbruptly();
    void attemptToResumeSession();
    static bool shouldPushSession() { return true; }
    // Posts QLYSessionManagerFinishedUploadingNotification for this session (queue, idle).
    void notifySessionNoLongerValid();

    void sessionDescriptorAvailable(const std::shared_ptr<QLYSessionDescriptor>& descriptor) override;
    void loginFailedWithError(const std::optional<std::string>& error) override;

protected:
    friend class QLYSession;
    using QLYSession::QLYSession;
    void crashReporterDidInitialize() override { checkIfApplicationExitedAbruptly(); }
    void noFilesAvailableForPush() override { notifySessionNoLongerValid(); }
    void mapiRequestFailedWithBadSessionError(const std::shared_ptr<QLYMAPIRequest>&) override {
        notifySessionNoLongerValid();
    }

private:
    // The e-mail of the saved login this session logged in with, if it used one.
    std::optional<std::string> savedLoginEmail_;
};

class QLYOldSessionsHandler : public base::Object {
    // Only make() builds one: it starts observing, and resumes the stored sessions, once it is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QLYOldSessionsHandler(Private) {}
    // init: the resume sequence; the shared network service of the service locator unless given.
    static std::shared_ptr<QLYOldSessionsHandler> make(
        std::shared_ptr<QLYNetworkServiceProtocol> networkService = nullptr);
    ~QLYOldSessionsHandler() override;

    const std::vector<std::shared_ptr<QLYOldSession>>& oldSessionHandlers() const { return oldSessionHandlers_; }
    void sessionManagerDidFinishUploading(const base::Notification& notification);
    // Stops the session, deletes its folder and releases it.
    void invalidateSessionHandle(const std::shared_ptr<QLYOldSession>& session);

private:
    std::vector<std::shared_ptr<QLYOldSession>> oldSessionHandlers_;
};

}  // namespace qly
