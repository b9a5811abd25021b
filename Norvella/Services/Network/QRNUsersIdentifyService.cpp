/*
 * Sends an identify request and turns its answer into calls on a weakly held delegate. A
 * successful answer gives the session descriptor first and the user list second, both read from
 * the same content; a failed one gives only an error. The delegate must be set before the answer
 * arrives, because only the user list is kept for later.
 */
#include "Norvella/Services/Network/QRNUsersIdentifyService.h"

#include "Norvella/Services/Network/QRNAuthenticationService.h"
#include "Norvella/Services/Network/QRNLoginRequest.h"

namespace qrn {

di::Requirements QRNUsersIdentifyService::injectionRequires() {
    using C = QRNUsersIdentifyService;
    return {di::property("sessionDescriptorParser", &C::sessionDescriptorParser),
            di::property("networkService", &C::networkService), di::property("errorFactory", &C::errorFactory)};
}

void QRNUsersIdentifyService::loginWithInfoInitialConditions(const std::shared_ptr<QRNPrivateSetting>& settings,
                                                             const std::optional<base::Value>& initialConditions) {
    auto request = std::make_shared<QRNIdentifyRequest>(settings, initialConditions);
    request->setDelegate(sharedAs<QRNUsersIdentifyService>());
    if (networkService) networkService->sendRequest(request);
}

void QRNUsersIdentifyService::loginWithInfo(const std::shared_ptr<QRNPrivateSetting>& settings) {
    loginWithInfoInitialConditions(settings, std::nullopt);
}

std::optional<QRNUserList> QRNUsersIdentifyService::usersFromContent(const std::optional<base::Value>& content) {
    if (!content) return std::nullopt;
    const auto* list = base::arrayFor(*content, "users");
    if (!list) return std::nullopt;
    QRNUserList users;
    for (const auto& entry : *list) {
        // An entry that is not an object is skipped: two objects and a number give two users. An
        // empty array gives an empty list, not none.
        if (entry.is_object()) users.push_back(std::make_shared<QRNUserDataModel>(entry));
    }
    return users;
}

void QRNUsersIdentifyService::receivedResponse(const QRNMAPIResponsePtr& response, const QRNMAPIRequestPtr&) {
    if (!response) return;
    if (!response->responseSuccessFull()) {
        if (auto receiver = delegate()) receiver->loginFailedWithError(QRNErrorForResponse(errorFactory, *response));
        return;
    }
    // A default parser is used when none was injected.
    auto parser = sessionDescriptorParser ? sessionDescriptorParser : std::make_shared<QRNSessionDescriptorParser>();
    auto descriptor = parser->sessionDescriptorWithRawData(response->responseContent());
    if (auto receiver = delegate()) receiver->sessionDescriptorAvailable(descriptor);
    users_ = usersFromContent(response->responseContent());
    // The delegate is locked anew for this call, since it may have gone away during the first one.
    if (auto receiver = delegate()) receiver->loginScreenWithUsersList(users_);
}

}  // namespace qrn
