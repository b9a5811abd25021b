#pragma once
// The stored login: the e-mail is archived, the password lives only in memory and in the keychain
// (service "Norvella", account the e-mail).

#include "Platform/Foundation/KeyedArchiver.h"
#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>

namespace qrn {

class QRNLoginDescriptor : public base::Object, public base::Archivable {
public:
    static constexpr const char* KeychainService = "Norvella";

    QRNLoginDescriptor() = default;
    // initWithEmail:password:
    QRNLoginDescriptor(std::optional<std::string> userEmail, std::optional<std::string> password);

    const std::optional<std::string>& userEmail() const { return userEmail_; }
    // Loads the password from the keychain first when none is held.
    const std::optional<std::string>& password() const;

    // Stores the password under the e-mail, replacing an earlier one; the outcome is ignored.
    void savePassword() const;
    void loadPassword() const;

    // Writes "userEmail" only, then saves the password to the keychain.
    void encodeWithCoder(base::Coder& coder) const override;
    bool initWithCoder(base::Coder& coder) override;

private:
    std::optional<std::string> userEmail_;
    mutable std::optional<std::string> password_;
};

void QRNRegisterLoginDescriptorArchiveClass();

}  // namespace qrn
