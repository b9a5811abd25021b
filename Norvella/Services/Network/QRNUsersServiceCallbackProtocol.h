#pragma once
// What the identify request tells the one that sent it: the first session descriptor and the
// users of the quick login, or the failure.

#include "Platform/Foundation/Error.h"

#include <memory>
#include <optional>
#include <vector>

namespace qrn {

class QRNSessionDescriptor;
class QRNUserDataModel;

using QRNUserList = std::vector<std::shared_ptr<QRNUserDataModel>>;

class QRNUsersServiceCallbackProtocol {
public:
    virtual ~QRNUsersServiceCallbackProtocol() = default;
    virtual void sessionDescriptorAvailable(const std::shared_ptr<QRNSessionDescriptor>& descriptor) = 0;
    virtual void loginFailedWithError(const base::ErrorPtr& error) = 0;
    // None when the answer had no "users" list.
    virtual void loginScreenWithUsersList(const std::optional<QRNUserList>& users) = 0;
};

}  // namespace qrn
