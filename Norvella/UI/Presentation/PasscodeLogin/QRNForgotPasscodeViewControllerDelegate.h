#pragma once
// What the forgot-passcode screen asks of the login screen that opened it: a reset for an address.

#include <string>

namespace qrn {

class QRNForgotPasscodeViewController;

class QRNForgotPasscodeViewControllerDelegate {
public:
    virtual ~QRNForgotPasscodeViewControllerDelegate() = default;
    // forgotPasscodeViewController:requestToResetPasscodeForEmail:
    virtual void requestToResetPasscodeForEmail(QRNForgotPasscodeViewController& screen, const std::string& email) = 0;
};

}  // namespace qrn
