#pragma once
// The saved login of the older edition (keyed-archivable): the e-mail is archived, the password
// lives only in memory and in the keychain (service "Quillory", account the e-mail).

#include "Platform/Foundation/KeyedArchiver.h"
#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>

namespace qly {

class QLYLoginDescriptor : public base::Object, public base::Archivable {
public:
    static constexpr const char* KeychainService = "Quillory";

    QLYLoginDescriptor() = default;
    // initWithEmail:password:
    QLYLoginDescriptor(std::optional<std::string> userEmail, std::optional<std::string> password);

    const std::optional<std::string>& userEmail() const { return userEmail_; }
    // The password given, or for a descriptor read back from its archive the keychain's.
    const std::optional<std::string>& password() const { return password_; }

    // Writes "userEmail" only, and saves the password into the keychain, replacing an earlier one.
    void encodeWithCoder(base::Coder& coder) const override;
    bool initWithCoder(base::Coder& coder) override;

private:
    std::optional<std::string> userEmail_;
    std::optional<std::string> password_;
};

// Makes the class known to the keyed archiver (once).
void QLYRegisterLoginDescriptorArchiveClass();

}  // namespace qly
