#pragma once
// The mode's session handler: it takes the live session to a logged-in one. The logger controller
// asks it to log in once, when the SDK starts; the session-UI connection becomes its delegate.

#include "Platform/Foundation/Error.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNConditionHandler;
class QRNCurrentSession;
class QRNOldSessionsHandler;
class QRNSessionHandling;

// Both methods are optional.
class QRNSessionHandlingDelegate {
public:
    virtual ~QRNSessionHandlingDelegate() = default;
    virtual void sessionHandlerDidLoginSuccessfully(QRNSessionHandling& /*sessionHandler*/) {}
    virtual void didFailToLoginWithError(QRNSessionHandling& /*sessionHandler*/, const base::ErrorPtr& /*error*/) {}
};

// The login screen waiting for the result of the login in progress; both methods are optional.
class QRNLoginDelegate {
public:
    virtual ~QRNLoginDelegate() = default;
    virtual void sessionHandlerDidLoginSuccessfully(QRNSessionHandling& /*sessionHandler*/) {}
    virtual void didFailToLoginWithError(QRNSessionHandling& /*sessionHandler*/, const base::ErrorPtr& /*error*/) {}
};

class QRNSessionHandling {
public:
    virtual ~QRNSessionHandling() = default;
    virtual void attemptToLogin() = 0;
    virtual void loginWithUserEmail(const std::optional<std::string>& email,
                                    const std::optional<std::string>& password) = 0;
    // The live session the injector gave the handler; none once it has been invalidated.
    virtual std::shared_ptr<QRNCurrentSession> currentSessionHandle() const = 0;
    virtual std::shared_ptr<QRNConditionHandler> conditionHandler() const = 0;
    virtual std::shared_ptr<QRNOldSessionsHandler> oldSessionsHandler() const = 0;
    virtual std::shared_ptr<QRNSessionHandlingDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<QRNSessionHandlingDelegate> delegate) = 0;
    virtual std::shared_ptr<QRNLoginDelegate> loginDelegate() const = 0;
    virtual void setLoginDelegate(std::weak_ptr<QRNLoginDelegate> loginDelegate) = 0;
};

}  // namespace qrn
