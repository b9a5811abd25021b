#pragma once
// Joins the session handler to the UI handler: the login screen the handler asks for (the testers'
// list when the server named any, else the credentials form), the identify answer's welcome
// message and endpoints, the test cycles and the tutorial after a login, and the choices the login
// screens and the test-cycle screens hand back. The logger controller builds it once with its UI
// and session handlers, in every mode: in market mode its partners show nothing.
//
// Main thread only.

#include "Norvella/Services/Screens/QRNLoginViewControllerDelegate.h"
#include "Norvella/Services/Screens/QRNUIHandling.h"
#include "Norvella/Services/Session/QRNQASessionHandler.h"
#include "Norvella/Services/Session/QRNSessionHandling.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Components/Injection/Injector.h"

#include <memory>

namespace qrn {

class QRNQASessionUIConnection : public QRNQASessionHandlerDelegate, public QRNUIHandlingDelegate {
public:
    virtual std::shared_ptr<QRNUIHandling> uiHandler() const = 0;
    virtual std::shared_ptr<QRNSessionHandling> sessionHandler() const = 0;
};

class QRNQASessionHandlerUIConnection : public base::Object,
                                        public QRNQASessionUIConnection,
                                        public QRNLoginViewControllerDelegate {
public:
    // initWithUIHandler:sessionHandler:
    using injectionInitializer = di::Initializer<std::shared_ptr<QRNUIHandling>, std::shared_ptr<QRNSessionHandling>>;
    QRNQASessionHandlerUIConnection(std::shared_ptr<QRNUIHandling> uiHandler,
                                    std::shared_ptr<QRNSessionHandling> sessionHandler)
        : uiHandler_(std::move(uiHandler)), sessionHandler_(std::move(sessionHandler)) {}

    static di::Requirements injectionRequires();
    // Becomes the delegate of both partners.
    void awakeFromInjection();

    std::shared_ptr<QRNUIHandling> uiHandler() const override { return uiHandler_; }
    std::shared_ptr<QRNSessionHandling> sessionHandler() const override { return sessionHandler_; }

    // QRNQASessionHandlerDelegate
    void shouldLogInWithUsersService(QRNSessionHandling& sessionHandler,
                                     const std::shared_ptr<QRNUsersIdentifyService>& usersService) override;
    void didReceiveInitialSessionDescriptor(QRNSessionHandling& sessionHandler,
                                            const std::shared_ptr<QRNSessionDescriptor>& descriptor) override;
    void didLogInWithSessionDescriptor(QRNSessionHandling& sessionHandler,
                                       const std::shared_ptr<QRNSessionDescriptor>& descriptor) override;
    void sessionHandlerUserIdentifyServiceDidFail(QRNSessionHandling& sessionHandler) override;

    // QRNUIHandlingDelegate: the live session keeps the chosen cycle.
    void testCycleSelected(const std::shared_ptr<QRNTestCycle>& testCycle) override;

    // QRNLoginViewControllerDelegate: the screen waits for the result as the login delegate.
    void attemptToLoginWithEmail(const base::ObjectPtr& loginViewController, const std::optional<std::string>& email,
                                 const std::optional<std::string>& password) override;
    void credentialsLoginViewControllerAttemptToLoginAsAnonymousUser(
        const base::ObjectPtr& loginViewController) override;

    std::shared_ptr<di::ObjectFactory> factory;

private:
    void makeLoginDelegate(const base::ObjectPtr& loginViewController);

    std::shared_ptr<QRNUIHandling> uiHandler_;
    std::shared_ptr<QRNSessionHandling> sessionHandler_;
};

}  // namespace qrn
