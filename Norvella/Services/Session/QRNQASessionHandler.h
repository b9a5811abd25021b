#pragma once
// QA mode's session handler: it identifies the device to the QA service (through the connectivity
// manager, so only with a connection), then logs in as the configured default user, or as the
// tester of the stored login after a toast that offers to change the user, or through a login
// screen (the testers' list, or the credentials form). After a login it offers the test cycles and
// the tutorial and resumes the sessions of earlier runs. Failures end as error toasts.
//
// Main thread only.

#include "Norvella/Services/Connectivity/QRNConnectivityManager.h"
#include "Norvella/Services/Screens/QRNToastPresenting.h"
#include "Norvella/Services/Session/QRNBaseSessionHandler.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNLoginDescriptor;
class QRNNetworkService;
class QRNUsersIdentifyService;

// The session-UI connection's side of QA mode's login. All four are required.
class QRNQASessionHandlerDelegate : public QRNSessionHandlingDelegate {
public:
    // sessionHandler:shouldLogInWithUsersService:
    virtual void shouldLogInWithUsersService(QRNSessionHandling& sessionHandler,
                                             const std::shared_ptr<QRNUsersIdentifyService>& usersService) = 0;
    // sessionHandler:didReceiveInitialSessionDescriptor: (the identify answer)
    virtual void didReceiveInitialSessionDescriptor(QRNSessionHandling& sessionHandler,
                                                    const std::shared_ptr<QRNSessionDescriptor>& descriptor) = 0;
    // sessionHandler:didLogInWithSessionDescriptor: (the login answer)
    virtual void didLogInWithSessionDescriptor(QRNSessionHandling& sessionHandler,
                                               const std::shared_ptr<QRNSessionDescriptor>& descriptor) = 0;
    virtual void sessionHandlerUserIdentifyServiceDidFail(QRNSessionHandling& sessionHandler) = 0;
};

class QRNQASessionHandler : public QRNBaseSessionHandler, public QRNConnectivityManagerDelegate {
public:
    static di::Requirements injectionRequires();
    // The base class's, then the connectivity manager (its delegate: this handler) and the toasts.
    void awakeFromInjection();

    // The live session starts, then the identify request goes out when there is a connection.
    void attemptToLogin() override;
    // With a connection the login is stored first and then sent; without one the waiting login
    // screen receives "NO_CONNECTION" and nothing is stored or sent.
    void loginWithUserEmail(const std::optional<std::string>& email,
                            const std::optional<std::string>& password) override;

    // The identify answers (through the connectivity manager).
    void sessionDescriptorAvailable(const std::shared_ptr<QRNSessionDescriptor>& descriptor) override;
    void loginScreenWithUsersList(const std::optional<QRNUserList>& users) override;
    void loginFailedWithError(const base::ErrorPtr& error) override;

    // The default user, else the stored login behind the change-user toast, else a login screen.
    void login();
    void loginAsDefaultUser();
    void loginUsingExistingLoginDescriptor();
    void showLoginScreen();

    // The login answer: the base steps, the connection's offers, then the earlier sessions.
    void didReceiveSessionDescriptor(QRNCurrentSession& session,
                                     const std::shared_ptr<QRNSessionDescriptor>& descriptor) override;
    // Identify or login failed: the error toast.
    void currentSessionHandleFailedToLogin(const base::ErrorPtr& error) override;

    // Tapping it shows the login screen instead of the stored login; otherwise, once it hides, the
    // stored login is used.
    QRNToastContent createChangeUserToastView(const std::shared_ptr<QRNLoginDescriptor>& loginDescriptor);
    QRNToastContent createToastViewForError(const base::ErrorPtr& error,
                                            const std::shared_ptr<QRNLoginDescriptor>& loginDescriptor);
    std::string loginInfoText() const;

    // QRNConnectivityDelegate
    void showToastMessage(const std::string& message) override;
    void showErrorToastMessage(const std::string& message) override;

    std::shared_ptr<QRNQASessionHandlerDelegate> qaDelegate() const {
        return std::dynamic_pointer_cast<QRNQASessionHandlerDelegate>(delegate());
    }

    std::shared_ptr<QRNConnectivityManager> connectivity;
    std::shared_ptr<QRNUsersIdentifyService> usersService;
    std::shared_ptr<QRNNetworkService> networkService;
    std::shared_ptr<QRNToastPresenting> toastController;

private:
    std::weak_ptr<QRNQASessionHandler> weakSelf() { return weakAs<QRNQASessionHandler>(); }
};

}  // namespace qrn
