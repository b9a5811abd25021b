/*
 * Sends an e-mail address to the server's reset endpoint and hands the outcome to the caller's
 * completion as one flag. A request is first checked for an address and a usable URL, then
 * registered with its completion, and only then sent with this service as its delegate. The answer
 * comes back through receivedResponse, which finds the completion by the request's identity, runs
 * it and forgets the request. The list and the map of pending requests must change together, since
 * a freed request's address could otherwise be taken by a new one.
 */
#include "Norvella/Services/Network/QRNResetPasscodeService.h"

#include "Norvella/Services/Network/QRNMAPIResponse.h"
#include "Platform/Foundation/RunLoop.h"

#include <algorithm>

namespace qrn {

QRNResetPasscodeService::QRNResetPasscodeService(std::shared_ptr<QRNEndpointProviding> endpointProvider)
    : endpointProvider_(std::move(endpointProvider)) {}

di::Requirements QRNResetPasscodeService::injectionRequires() {
    using C = QRNResetPasscodeService;
    return {di::property("settings", &C::settings), di::property("networkService", &C::networkService)};
}

std::optional<std::string> QRNResetPasscodeService::resetPasscodeStringURL() const {
    if (!endpointProvider_ || !settings) return std::nullopt;
    auto path = endpointProvider_->endpointForName(QRNRegeneratePasscodeEndpointName);
    auto server = settings->serverURL();
    if (!path || path->empty() || !server || server->empty()) return std::nullopt;
    std::string address = *server;
    std::string tail = *path;
    while (!address.empty() && address.back() == '/' && !address.ends_with("://")) address.pop_back();
    while (!tail.empty() && tail.front() == '/') tail.erase(0, 1);
    // Slashes at the joint are trimmed on both sides first: "srv/" and "//reset/now" give
    // "srv/reset/now". An address ending in "://" keeps its slashes.
    return address + "/" + tail;
}

bool QRNResetPasscodeService::canResetPasscodeForEmail(const std::optional<std::string>& email) const {
    return email && resetPasscodeStringURL();
}

void QRNResetPasscodeService::requestResetPasscodeForEmail(const std::optional<std::string>& email,
                                                           Completion completion) {
    if (!canResetPasscodeForEmail(email)) {
        // Nothing can be sent; the caller, already waiting, is told so once its own call is over.
        if (completion) base::performOnMainThread([completion] { completion(false); });
        return;
    }
    auto request = std::make_shared<QRNMAPIRequest>(base::Value{{"email", *email}}, resetPasscodeStringURL());
    // Registered before sending, so that an answer finds its completion however soon it comes.
    registerCompletion(std::move(completion), request);
    request->setDelegate(sharedAs<QRNResetPasscodeService>());
    if (networkService) networkService->sendRequest(request);
}

void QRNResetPasscodeService::registerCompletion(Completion completion, const QRNMAPIRequestPtr& request) {
    if (!completion || !request) return;
    pendingRequests_.push_back(request);
    completionBlockForRequest_[request.get()] = std::move(completion);
}

void QRNResetPasscodeService::cleanupFinishedRequest(const QRNMAPIRequestPtr& request) {
    completionBlockForRequest_.erase(request.get());
    pendingRequests_.erase(std::remove(pendingRequests_.begin(), pendingRequests_.end(), request),
                           pendingRequests_.end());
}

void QRNResetPasscodeService::receivedResponse(const QRNMAPIResponsePtr& response, const QRNMAPIRequestPtr& request) {
    auto entry = completionBlockForRequest_.find(request.get());
    // A request registered without a completion, or already cleaned up, has no entry and ends
    // here.
    if (entry == completionBlockForRequest_.end()) return;
    // A copy, so that the block stays whole if it changes the map while it runs.
    Completion completion = entry->second;
    completion(response && response->responseSuccessFull());
    cleanupFinishedRequest(request);
}

}  // namespace qrn
