#pragma once
// How a login screen hands over what the tester chose: an e-mail and a password, or the anonymous
// login. The screen passes itself; it is the login delegate that waits for the result.

#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>

namespace qrn {

class QRNLoginViewControllerDelegate {
public:
    virtual ~QRNLoginViewControllerDelegate() = default;
    // credentialsLoginViewController:attemptToLoginWithEmail:password:
    virtual void attemptToLoginWithEmail(const base::ObjectPtr& loginViewController,
                                         const std::optional<std::string>& email,
                                         const std::optional<std::string>& password) = 0;
    virtual void credentialsLoginViewControllerAttemptToLoginAsAnonymousUser(
        const base::ObjectPtr& loginViewController) = 0;
};

}  // namespace qrn
