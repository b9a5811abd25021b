#pragma once
// QA mode's login choice on its own, reporting to a delegate instead of logging in itself: the
// default user, else the stored login behind the change-user toast, else the login screen; and
// the error toast of a failed login.

#include "Norvella/Model/QRNLoginDescriptor.h"
#include "Norvella/Model/Settings/QRNSetting.h"
#include "Norvella/Services/Screens/QRNToastPresenting.h"
#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Foundation/Error.h"

#include <memory>
#include <string>

namespace qrn {

class QRNQALoginHandlerDelegate {
public:
    virtual ~QRNQALoginHandlerDelegate() = default;
    virtual void loginHandlerAttemptToLoginAsDefaultUser() = 0;
    virtual void loginHandlerShowLoginScreen() = 0;
    virtual void loginHandlerAttemptToLoginUsingExistingLoginDescriptor() = 0;
};

class QRNQALoginHandler : public base::Object {
public:
    static di::Requirements injectionRequires();

    void attemptToLogin();
    void currentSessionHandleFailedToLogin(const base::ErrorPtr& error);
    QRNToastContent createChangeUserToastView(const std::shared_ptr<QRNLoginDescriptor>& loginDescriptor);
    QRNToastContent createToastViewForError(const base::ErrorPtr& error,
                                            const std::shared_ptr<QRNLoginDescriptor>& loginDescriptor);
    std::string loginInfoText() const;

    std::shared_ptr<QRNQALoginHandlerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QRNQALoginHandlerDelegate> delegate) { delegate_ = std::move(delegate); }

    std::shared_ptr<QRNToastPresenting> toastController;
    // On the SDK base folder.
    std::shared_ptr<QRNFileManagerService> fileManagerService;
    std::shared_ptr<QRNPrivateSetting> settings;

private:
    std::function<void()> showLoginScreenBlock();

    std::weak_ptr<QRNQALoginHandlerDelegate> delegate_;
};

}  // namespace qrn
