/*
 * Wraps a message text in an error object whose user info holds that text as its only entry.
 */
#include "Norvella/Utility/Categories/NSError+QRNAdditions.h"

namespace qrn {

base::ErrorPtr norvellaErrorWithMessage(const std::string& message) {
    base::Value userInfo = base::Value::object();
    userInfo[QRNErrorMessage] = message;
    return std::make_shared<base::Error>(QRNErrorDomain, 0, std::move(userInfo));
}

}  // namespace qrn
