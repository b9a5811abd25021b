#pragma once
// Errors as the platform reports them: a domain, a code and a dictionary of user information.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <memory>
#include <string>

namespace base {

// User-info keys the platform itself uses.
inline constexpr const char* LocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* URLErrorDomain = "NSURLErrorDomain";
inline constexpr const char* CocoaErrorDomain = "NSCocoaErrorDomain";
inline constexpr const char* POSIXErrorDomain = "NSPOSIXErrorDomain";

class Error final : public Object {
public:
    Error(std::string domain, long code, Value userInfo = Value::object());

    const std::string& domain() const { return domain_; }
    long code() const { return code_; }
    const Value& userInfo() const { return userInfo_; }
    // The user-info description, or the platform's generic sentence for domain and code.
    std::string localizedDescription() const;
    std::string description() const override;

private:
    std::string domain_;
    long code_;
    Value userInfo_;
};

using ErrorPtr = std::shared_ptr<Error>;

}  // namespace base
