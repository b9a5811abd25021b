/*
 * Builds errors and their texts. User information that is not an object is replaced by an empty
 * one, so both texts can use it without checking its type.
 */
#include "Platform/Foundation/Error.h"

#include "Platform/Foundation/Format.h"

namespace base {

Error::Error(std::string domain, long code, Value userInfo)
    : domain_(std::move(domain)),
      code_(code),
      userInfo_(userInfo.is_object() ? std::move(userInfo) : Value::object()) {}

std::string Error::localizedDescription() const {
    if (auto text = stringFor(userInfo_, LocalizedDescriptionKey)) return *text;
    return format("The operation couldn’t be completed. (%@ error %ld.)", domain_, code_);
}

// Domain D with code 5 and empty user information gives "Error Domain=D Code=5".
std::string Error::description() const {
    std::string text = format("Error Domain=%@ Code=%ld", domain_, code_);
    if (!userInfo_.empty()) text += " UserInfo=" + toJSONString(userInfo_);
    return text;
}

}  // namespace base
