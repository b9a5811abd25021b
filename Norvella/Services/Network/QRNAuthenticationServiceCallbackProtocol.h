#pragma once
// What the authentication service tells the session that asked for a login.

#include "Platform/Foundation/Error.h"

#include <memory>

namespace qrn {

class QRNSessionDescriptor;

class QRNAuthenticationServiceCallbackProtocol {
public:
    virtual ~QRNAuthenticationServiceCallbackProtocol() = default;
    virtual void sessionDescriptorAvailable(const std::shared_ptr<QRNSessionDescriptor>& descriptor) = 0;
    virtual void loginFailedWithError(const base::ErrorPtr& error) = 0;
};

}  // namespace qrn
