#include "Shared/Controllers/REST/VKORequest.h"

#include "Platform/Foundation/OperationQueue.h"

#include <cstdio>

namespace vko {

VKORequest::VKORequest()
    : closure_([](const auto&, const auto&, const auto&) {}),
      response_(std::make_shared<base::HTTPURLResponse>("", 0)) {}

void VKORequest::sendRequest(const base::URLRequest& request, std::shared_ptr<base::OperationQueue> queue,
                             Closure closure) {
    if (!queue) queue = base::OperationQueue::mainQueue();
    {
        std::lock_guard lock(mutex_);
        if (closure) closure_ = std::move(closure);
    }
    auto self = sharedAs<VKORequest>();
    // An appliance's answers never send the console elsewhere.
    auto kept = request.copy();
    kept->setKeepsToOrigin(true);
    auto connection = base::URLConnection::make(*kept, self, false);
    connection->setDelegateQueue(queue);
    // Each message stores a little or hands the outcome on; a refresh of many appliances would
    // otherwise wake a worker for every one.
    connection->setDelegateMessagesHandledOnArrival(true);
    connection->start();
    std::puts("Starting request");
    std::fflush(stdout);
}

base::HTTPURLResponsePtr VKORequest::response() const {
    std::lock_guard lock(mutex_);
    return response_;
}

std::string VKORequest::data() const {
    std::lock_guard lock(mutex_);
    return data_;
}

void VKORequest::didReceiveResponse(base::URLConnection&, const base::HTTPURLResponsePtr& response) {
    std::lock_guard lock(mutex_);
    response_ = response;
    data_.clear();  // a redirect or a multipart answer starts the body again
}

void VKORequest::didReceiveData(base::URLConnection&, const std::string& data) {
    std::puts("Receiving data");
    std::fflush(stdout);
    std::lock_guard lock(mutex_);
    data_ += data;
}

void VKORequest::finish(const base::HTTPURLResponsePtr& response, const std::optional<std::string>& data,
                        const base::ErrorPtr& error) {
    Closure closure;
    {
        std::lock_guard lock(mutex_);
        closure = std::move(closure_);
        closure_ = nullptr;
    }
    // The connection's messages already arrive on the request's queue.
    if (closure) closure(response, data, error);
}

void VKORequest::didFinishLoading(base::URLConnection&) { finish(response(), data(), nullptr); }

void VKORequest::didFailWithError(base::URLConnection&, const base::ErrorPtr& error) {
    finish(nullptr, std::nullopt, error);
}

void VKORequest::willSendRequestForAuthenticationChallenge(
    base::URLConnection&, const std::shared_ptr<base::URLAuthenticationChallenge>& challenge) {
    challenge->performDefaultHandling();
}

}  // namespace vko
