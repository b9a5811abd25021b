/*
 * Sends a login request through the network service and turns its answer into one of two delegate
 * calls, a session descriptor or an error. The anonymous login runs through the named one, so both
 * share a single path out and back. The delegate is held weakly and looked up only when the answer
 * arrives, so the caller has to set it before then and stay alive. Failed answers become errors in
 * a free function that needs no service object.
 */
#include "Norvella/Services/Network/QRNAuthenticationService.h"

#include "Norvella/Services/Network/QRNErrorNames.h"
#include "Norvella/Services/Network/QRNLoginRequest.h"
#include "Norvella/Utility/Categories/NSError+QRNAdditions.h"

namespace qrn {

base::ErrorPtr QRNErrorForResponse(const std::shared_ptr<QRNErrorFactory>& factory, const QRNMAPIResponse& response) {
    const std::string name = response.errorMessage().value_or(QRNErrorBadAddress);
    auto error = factory ? factory->errorWithMessage(name) : norvellaErrorWithMessage(name);
    // No answer at all (a time-out, no server) reads as "BAD_ADDRESS", yet may pass by itself.
    if (error && response.connectionError() && response.httpStatusCode() == 0) {
        // Both conditions matter: a connection error that still carries a status, such as 503,
        // gets no flag. The flagged error is a new object with the same domain and code, so
        // callers that compare those see no difference.
        base::Value info = error->userInfo();
        info[QRNConnectionFailedKey] = true;
        error = std::make_shared<base::Error>(error->domain(), error->code(), std::move(info));
    }
    return error;
}

di::Requirements QRNAuthenticationService::injectionRequires() {
    using C = QRNAuthenticationService;
    return {di::property("factory", &C::factory), di::property("sessionDescriptorParser", &C::sessionDescriptorParser),
            di::property("networkService", &C::networkService), di::property("errorFactory", &C::errorFactory)};
}

void QRNAuthenticationService::loginWithSettingsForDeviceConditionAtDateTimestamp(
    const std::shared_ptr<QRNPrivateSetting>& settings, const std::optional<base::Value>& conditions,
    const std::string& timestamp) {
    loginWithSettingsDeviceConditionsDateTimestampUserEmailPassword(settings, conditions, timestamp,
                                                                    QRNAnonymousUserEmail, "");
}

void QRNAuthenticationService::loginWithSettingsDeviceConditionsDateTimestampUserEmailPassword(
    const std::shared_ptr<QRNPrivateSetting>& settings, const std::optional<base::Value>& conditions,
    const std::string& timestamp, const std::string& userEmail, const std::string& password) {
    auto request = std::make_shared<QRNLoginRequest>(userEmail, password, settings, conditions, timestamp);
    // The delegate is set before the request is sent, so an answer has a receiver from the start.
    // Without a network service nothing is sent, and neither delegate call follows.
    request->setDelegate(sharedAs<QRNAuthenticationService>());
    if (networkService) networkService->sendRequest(request);
}

void QRNAuthenticationService::receivedResponse(const QRNMAPIResponsePtr& response, const QRNMAPIRequestPtr& request) {
    if (!response || !std::dynamic_pointer_cast<QRNLoginRequest>(request)) return;
    auto receiver = delegate();
    // With no receiver left the answer is dropped before any parsing.
    if (!receiver) return;
    if (response->responseSuccessFull()) {
        auto parser =
            sessionDescriptorParser ? sessionDescriptorParser : std::make_shared<QRNSessionDescriptorParser>();
        receiver->sessionDescriptorAvailable(parser->sessionDescriptorWithRawData(response->responseContent()));
    } else {
        receiver->loginFailedWithError(QRNErrorForResponse(errorFactory, *response));
    }
}

}  // namespace qrn
