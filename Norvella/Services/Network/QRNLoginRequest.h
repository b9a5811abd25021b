#pragma once
// The login request, POST "/device/login", with the user's e-mail address and password in a Basic
// "Authorization" header. The credentials go only over https (or plain http to a loopback address,
// for tests); to any other address the request is answered "BAD_ADDRESS" on the device and nothing
// is sent.

#include "Norvella/Model/Settings/QRNSetting.h"
#include "Norvella/Services/Network/QRNMAPIRequest.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNLoginRequest : public QRNMAPIRequest {
public:
    // initWithUserEmail:password:settings:deviceInfo:sessionTimestamp:
    QRNLoginRequest(const std::string& userEmail, const std::string& password,
                    const std::shared_ptr<QRNPrivateSetting>& settings, const std::optional<base::Value>& deviceInfo,
                    const std::string& sessionTimestamp);

    std::string specializedRequestURLPath() const override { return "/device/login"; }

    // The parameters login and identify share: library and application versions, mode, key.
    static base::Value applicationParameters(const QRNPrivateSetting& settings);
};

class QRNIdentifyRequest : public QRNMAPIRequest {
public:
    // initWithapplicationInfo:initialConditions: (and initWithapplicationInfo: without them)
    explicit QRNIdentifyRequest(const std::shared_ptr<QRNPrivateSetting>& settings,
                                const std::optional<base::Value>& initialConditions = std::nullopt);

    std::string specializedRequestURLPath() const override { return "/device/identify"; }
};

}  // namespace qrn
