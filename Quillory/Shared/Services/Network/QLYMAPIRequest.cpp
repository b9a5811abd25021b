/*
 * Builds the HTTP request in full, with address, headers and body, and later passes its answer to
 * the registered observers. The JSON form takes its address from two virtual methods, so it
 * depends on when it is called during construction. The observer list is guarded by a mutex, which
 * is released before any observer runs.
 */
#include "Quillory/Shared/Services/Network/QLYMAPIRequest.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/MultipartForm.h"
#include "Quillory/Shared/Model/QLYSettings.h"

#include <algorithm>

namespace qly {

// Virtual calls made here resolve to this class, so the path is "/". A subclass with its own path
// starts from the Deferred constructor and calls buildJSONRequest() itself.
QLYMAPIRequest::QLYMAPIRequest(std::optional<base::Value> parameters) { buildJSONRequest(std::move(parameters)); }

QLYMAPIRequest::QLYMAPIRequest(Multipart, const std::string& data, const std::optional<std::string>& multiPartName,
                               const std::string& destinationURL) {
    urlRequest_->setURL(destinationURL);
    urlRequest_->setHTTPMethod("POST");
    // The same boundary text must appear in the header and in the body, or the receiver cannot
    // split the parts.
    const std::string boundary = base::format("QLYHTTPPostBoundary%f", base::Clock::wallNow());
    urlRequest_->setValue(base::format("multipart/form-data; boundary=%@", boundary), "Content-Type");
    std::string body =
        base::multipartFormBody(boundary, multiPartName.value_or("screenshot"), "anImage.jpg", "image/png", data);
    // The length covers the whole form, not just the picture, and is taken before the body is
    // moved away.
    urlRequest_->setValue(base::format("%d", static_cast<int>(body.size())), "Content-Length");
    urlRequest_->setHTTPBody(std::move(body));
}

std::string QLYMAPIRequest::sendingRequestHostURL() const { return QLYHost::hostUrl(); }

void QLYMAPIRequest::buildJSONRequest(std::optional<base::Value> parameters) {
    requestParameters_ = std::move(parameters);
    urlRequest_->setURL(base::format("%@%@", sendingRequestHostURL(), specializedRequestURLPath()));
    std::string body = base::toJSONString(requestParameters_.value_or(base::Value::object()));
    urlRequest_->setValue(base::format("%d", static_cast<int>(body.size())), "Content-length");
    urlRequest_->setHTTPMethod("POST");
    urlRequest_->setValue(std::string("text/json"), "Content-type");
    urlRequest_->setHTTPBody(std::move(body));
    urlRequest_->setBodyCarriesCredential(true);  // the application's and the session's keys
}

void QLYMAPIRequest::buildPlainRequest(const std::string& url) {
    expectsJSONAnswer_ = false;
    // This replaces the request object instead of changing it, so a pointer obtained earlier from
    // urlRequest() no longer refers to the one in use.
    urlRequest_ = std::make_shared<base::URLRequest>(url);
}

void QLYMAPIRequest::addObserver(const std::shared_ptr<QLYMAPIRequestObserver>& observer) {
    if (!observer) return;
    std::lock_guard lock(observersMutex_);
    // Adding an observer twice keeps one entry, so it is told once per answer.
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) observers_.push_back(observer);
}

void QLYMAPIRequest::removeObserver(const QLYMAPIRequestObserver* observer) {
    std::lock_guard lock(observersMutex_);
    // The pointer is only compared, not dereferenced; one that is not registered changes nothing.
    std::erase_if(observers_, [observer](const auto& kept) { return kept.get() == observer; });
}

void QLYMAPIRequest::notifyObserversAboutReceivedResponse(const std::shared_ptr<QLYMAPIResponse>& response) {
    std::vector<std::shared_ptr<QLYMAPIRequestObserver>> snapshot;
    {
        // The lock covers just the copy. std::mutex is not recursive, so an observer removing
        // itself during the call would deadlock if it were still held. An observer removed by
        // another in the same round is still told.
        std::lock_guard lock(observersMutex_);
        snapshot = observers_;
    }
    auto self = sharedAs<QLYMAPIRequest>();
    for (const auto& observer : snapshot) observer->receivedResponse(response, self);
}

std::string QLYMAPIRequest::description() const {
    return base::format("<%@: %p> %@", className(), static_cast<const void*>(this),
                        base::URLWithoutCredentials(urlRequest_->URL()));
}

}  // namespace qly
