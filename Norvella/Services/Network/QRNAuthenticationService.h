#pragma once
// The login of a session, as a named user or as the anonymous user; a successful answer becomes the
// session descriptor, a failed one an error carrying the server's error name.

#include "Norvella/Model/Session/QRNSessionDescriptor.h"
#include "Norvella/Model/Settings/QRNSetting.h"
#include "Norvella/Services/Network/QRNAuthenticationServiceCallbackProtocol.h"
#include "Norvella/Services/Network/QRNMAPIRequest.h"
#include "Norvella/Services/Network/QRNNetworkService.h"
#include "Norvella/Utility/QRNErrorFactory.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Error.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

// The SDK's fixed address of the anonymous user (the login screens use it too).
inline constexpr const char* QRNAnonymousUserEmail = "anonymous@norvella.invalid";

class QRNAuthenticationServiceProtocol {
public:
    virtual ~QRNAuthenticationServiceProtocol() = default;
    // loginWithSettings:forDeviceCondition:atDateTimestamp: — as the anonymous user, empty password.
    virtual void loginWithSettingsForDeviceConditionAtDateTimestamp(const std::shared_ptr<QRNPrivateSetting>& settings,
                                                                    const std::optional<base::Value>& conditions,
                                                                    const std::string& timestamp) = 0;
    // loginWithSettings:deviceConditions:dateTimestamp:userEmail:password:
    virtual void loginWithSettingsDeviceConditionsDateTimestampUserEmailPassword(
        const std::shared_ptr<QRNPrivateSetting>& settings, const std::optional<base::Value>& conditions,
        const std::string& timestamp, const std::string& userEmail, const std::string& password) = 0;
    virtual std::shared_ptr<QRNAuthenticationServiceCallbackProtocol> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<QRNAuthenticationServiceCallbackProtocol> delegate) = 0;
};

class QRNAuthenticationService : public base::Object,
                                 public QRNAuthenticationServiceProtocol,
                                 public QRNMAPIRequestDelegate {
public:
    static di::Requirements injectionRequires();

    void loginWithSettingsForDeviceConditionAtDateTimestamp(const std::shared_ptr<QRNPrivateSetting>& settings,
                                                            const std::optional<base::Value>& conditions,
                                                            const std::string& timestamp) override;
    void loginWithSettingsDeviceConditionsDateTimestampUserEmailPassword(
        const std::shared_ptr<QRNPrivateSetting>& settings, const std::optional<base::Value>& conditions,
        const std::string& timestamp, const std::string& userEmail, const std::string& password) override;
    std::shared_ptr<QRNAuthenticationServiceCallbackProtocol> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QRNAuthenticationServiceCallbackProtocol> delegate) override {
        delegate_ = std::move(delegate);
    }

    // Answers to anything but a login request are ignored.
    void receivedResponse(const QRNMAPIResponsePtr& response, const QRNMAPIRequestPtr& request) override;

    std::shared_ptr<di::ObjectFactory> factory;
    std::shared_ptr<QRNSessionDescriptorParser> sessionDescriptorParser;
    std::shared_ptr<QRNNetworkService> networkService;
    std::shared_ptr<QRNErrorFactory> errorFactory;

private:
    std::weak_ptr<QRNAuthenticationServiceCallbackProtocol> delegate_;
};

// Turns a failed answer's name into the SDK's error (the factory's, or the plain one without it).
base::ErrorPtr QRNErrorForResponse(const std::shared_ptr<QRNErrorFactory>& factory, const QRNMAPIResponse& response);

}  // namespace qrn
