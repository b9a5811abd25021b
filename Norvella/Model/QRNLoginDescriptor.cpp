/*
 * Holds a login whose password goes through the keychain rather than the archive. Decoding has to
 * restore the e-mail before it loads the password, because the e-mail is the lookup key. The
 * password is a mutable cache, which lets const methods fill it.
 */
#include "Norvella/Model/QRNLoginDescriptor.h"

#include "Platform/Services/Keychain.h"

#include <mutex>

namespace qrn {

QRNLoginDescriptor::QRNLoginDescriptor(std::optional<std::string> userEmail, std::optional<std::string> password)
    : userEmail_(std::move(userEmail)), password_(std::move(password)) {}

const std::optional<std::string>& QRNLoginDescriptor::password() const {
    // When the lookup finds nothing the member stays empty, so the next call asks the keychain
    // again.
    if (!password_) loadPassword();
    return password_;
}

void QRNLoginDescriptor::savePassword() const {
    if (!userEmail_ || !password_) return;
    sys::Keychain::setPassword(*password_, KeychainService, *userEmail_);
}

void QRNLoginDescriptor::loadPassword() const {
    password_ = userEmail_ ? sys::Keychain::passwordForService(KeychainService, *userEmail_) : std::nullopt;
}

void QRNLoginDescriptor::encodeWithCoder(base::Coder& coder) const {
    if (userEmail_) coder.encodeString(*userEmail_, "userEmail");
    savePassword();
}

bool QRNLoginDescriptor::initWithCoder(base::Coder& coder) {
    userEmail_ = coder.decodeStringForKey("userEmail");
    loadPassword();
    return true;
}

void QRNRegisterLoginDescriptorArchiveClass() {
    static std::once_flag once;
    std::call_once(once,
                   [] { base::ArchiverRegistry::shared().registerClass<QRNLoginDescriptor>("QRNLoginDescriptor"); });
}

namespace {
// Registers the class during static initialisation; the once flag makes later explicit calls do
// nothing.
[[maybe_unused]] const bool loginDescriptorRegistered = (QRNRegisterLoginDescriptorArchiveClass(), true);
}

}  // namespace qrn
