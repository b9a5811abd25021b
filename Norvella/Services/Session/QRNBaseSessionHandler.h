#pragma once
// The mode's session handler takes the live session from a fresh folder to a logged-in session
// that sends its records: it starts the session, logs in, applies the server's answer and resumes
// the sessions of earlier runs. QRNBaseSessionHandler holds the steps every mode shares; market
// mode's QRNSilentSessionHandler logs in silently as the anonymous user and shows nothing.
//
// Main thread only.

#include "Norvella/Model/Settings/QRNSetting.h"
#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Services/Session/QRNSessionDescriptorHandling.h"
#include "Norvella/Services/Session/QRNSessionHandling.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Components/Injection/Injector.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNConditionHandler;
class QRNFileManagerService;
class QRNOldSessionsHandler;

class QRNBaseSessionHandler : public base::Object,
                              public QRNSessionHandling,
                              public QRNSessionDescriptorHandlingDelegate,
                              public QRNCurrentSessionDelegate {
public:
    static di::Requirements injectionRequires();
    // Becomes the descriptor handler's delegate.
    void awakeFromInjection();

    // Takes charge of the live session: its settings and initial conditions are archived and crash
    // capture goes on.
    void attemptToLogin() override;
    // Nothing in the base class.
    void loginWithUserEmail(const std::optional<std::string>&, const std::optional<std::string>&) override {}

    // QRNCurrentSessionDelegate
    // Tells the waiting login screen, then applies the descriptor and starts the session handle.
    void didReceiveSessionDescriptor(QRNCurrentSession& session,
                                     const std::shared_ptr<QRNSessionDescriptor>& descriptor) override;
    // Tells the waiting login screen, then the mode's own handling.
    void failedToLoginWithError(QRNCurrentSession& session, const base::ErrorPtr& error) override;
    // Every mode overrides it; the base raises "QRNNotOverridenException".
    virtual void currentSessionHandleFailedToLogin(const base::ErrorPtr& error);
    // Drops the live session and deletes its folder.
    void invalidateCurrentSessionHandle();

    // QRNSessionDescriptorHandlingDelegate
    void sessionDescriptorHandlerWillInvalidateCurrentSessionHandle(QRNSessionDescriptorHandling&) override;
    void sessionDescriptorHandlerWillRemoveMemoryWarningIndicator(QRNSessionDescriptorHandling&) override;

    // QRNSessionHandling
    std::shared_ptr<QRNCurrentSession> currentSessionHandle() const override { return currentSessionHandle_; }
    void setCurrentSessionHandle(std::shared_ptr<QRNCurrentSession> session) {
        currentSessionHandle_ = std::move(session);
    }
    std::shared_ptr<QRNConditionHandler> conditionHandler() const override { return conditionHandler_; }
    void setConditionHandler(std::shared_ptr<QRNConditionHandler> handler) { conditionHandler_ = std::move(handler); }
    std::shared_ptr<QRNOldSessionsHandler> oldSessionsHandler() const override { return oldSessionsHandler_; }
    void setOldSessionsHandler(std::shared_ptr<QRNOldSessionsHandler> handler) {
        oldSessionsHandler_ = std::move(handler);
    }
    std::shared_ptr<QRNSessionHandlingDelegate> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QRNSessionHandlingDelegate> delegate) override { delegate_ = std::move(delegate); }
    std::shared_ptr<QRNLoginDelegate> loginDelegate() const override { return loginDelegate_.lock(); }
    void setLoginDelegate(std::weak_ptr<QRNLoginDelegate> loginDelegate) override {
        loginDelegate_ = std::move(loginDelegate);
    }

    // The last descriptor received.
    std::shared_ptr<QRNSessionDescriptor> sessionDescriptor;
    std::shared_ptr<QRNSessionDescriptorHandling> sessionDescriptorHandler;
    std::shared_ptr<QRNPrivateSetting> settings;
    // On the SDK base folder.
    std::shared_ptr<QRNFileManagerService> fileManagerService;
    std::shared_ptr<di::ObjectFactory> factory;

private:
    std::shared_ptr<QRNCurrentSession> currentSessionHandle_;
    std::shared_ptr<QRNConditionHandler> conditionHandler_;
    std::shared_ptr<QRNOldSessionsHandler> oldSessionsHandler_;
    std::weak_ptr<QRNSessionHandlingDelegate> delegate_;
    std::weak_ptr<QRNLoginDelegate> loginDelegate_;
};

// Market mode: logs in silently as the anonymous user and shows nothing.
class QRNSilentSessionHandler : public QRNBaseSessionHandler {
public:
    // The login request and the resumption of earlier sessions start at once, one after the other.
    void attemptToLogin() override;
    // One system-log line with the server's error name; nothing for an error without one.
    void currentSessionHandleFailedToLogin(const base::ErrorPtr& error) override;
    // The anonymous login again, for a new session key.
    bool currentSessionNeedsNewSessionKey(QRNCurrentSession& session) override;
};

}  // namespace qrn
