#pragma once
// Has the server send a new passcode to an e-mail address, at the endpoint the session descriptor
// names "regenerate-passcode-url".

#include "Norvella/Model/Session/QRNEndpointProviding.h"
#include "Norvella/Model/Settings/QRNSetting.h"
#include "Norvella/Services/Network/QRNMAPIRequest.h"
#include "Norvella/Services/Network/QRNNetworkService.h"
#include "Platform/Components/Injection/Injector.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qrn {

class QRNResetPasscodeService : public base::Object, public QRNMAPIRequestDelegate {
public:
    using Completion = std::function<void(bool success)>;
    using injectionInitializer = di::Initializer<std::shared_ptr<QRNEndpointProviding>>;

    // initWithEndpointProvider:
    explicit QRNResetPasscodeService(std::shared_ptr<QRNEndpointProviding> endpointProvider);
    static di::Requirements injectionRequires();

    bool canResetPasscodeForEmail(const std::optional<std::string>& email) const;
    // requestResetPasscodeForEmail:completion: — the completion gets YES once the server accepted
    // the request, NO when it failed or could not be made (no address, no endpoint, no server),
    // always later on the main thread.
    virtual void requestResetPasscodeForEmail(const std::optional<std::string>& email, Completion completion);
    // The server address and the endpoint path joined with exactly one "/"; none without either.
    std::optional<std::string> resetPasscodeStringURL() const;

    void registerCompletion(Completion completion, const QRNMAPIRequestPtr& request);
    void cleanupFinishedRequest(const QRNMAPIRequestPtr& request);
    void receivedResponse(const QRNMAPIResponsePtr& response, const QRNMAPIRequestPtr& request) override;

    const std::shared_ptr<QRNEndpointProviding>& endpointProvider() const { return endpointProvider_; }
    size_t pendingRequestCount() const { return pendingRequests_.size(); }

    std::shared_ptr<QRNPrivateSetting> settings;
    std::shared_ptr<QRNNetworkService> networkService;

private:
    std::shared_ptr<QRNEndpointProviding> endpointProvider_;
    // By the identity of a pending request, which the list keeps alive.
    std::map<const QRNMAPIRequest*, Completion> completionBlockForRequest_;
    std::vector<QRNMAPIRequestPtr> pendingRequests_;
};

}  // namespace qrn
