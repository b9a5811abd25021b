/*
 * Archives a login in two places: the e-mail goes into the coder, the password into the keychain
 * under that e-mail. Decoding reads the e-mail first, since it is the account the password is
 * looked up by.
 */
#include "Quillory/Shared/Model/QLYLoginDescriptor.h"

#include "Platform/Services/Keychain.h"

#include <mutex>

namespace qly {

QLYLoginDescriptor::QLYLoginDescriptor(std::optional<std::string> userEmail, std::optional<std::string> password)
    : userEmail_(std::move(userEmail)), password_(std::move(password)) {}

void QLYLoginDescriptor::encodeWithCoder(base::Coder& coder) const {
    // Without an e-mail there is no keychain account, so a password held alone is not saved.
    if (!userEmail_) return;
    coder.encodeString(*userEmail_, "userEmail");
    if (password_) sys::Keychain::setPassword(*password_, KeychainService, *userEmail_);
}

bool QLYLoginDescriptor::initWithCoder(base::Coder& coder) {
    userEmail_ = coder.decodeStringForKey("userEmail");
    password_ = userEmail_ ? sys::Keychain::passwordForService(KeychainService, *userEmail_) : std::nullopt;
    return true;
}

void QLYRegisterLoginDescriptorArchiveClass() {
    static std::once_flag once;
    std::call_once(once,
                   [] { base::ArchiverRegistry::shared().registerClass<QLYLoginDescriptor>("QLYLoginDescriptor"); });
}

}  // namespace qly
