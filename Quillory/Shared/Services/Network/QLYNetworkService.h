#pragma once
// The older edition's one network thread: callers on the main thread queue a request and return;
// the thread sends the requests one at a time, in the order queued, each synchronously with a 30 s
// time-out, and hands every answer to the request's observers on the main thread in that order.
// One per process (the service locator hands it out); it and its thread live until the process ends.

#include "Platform/Foundation/FifoQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Thread.h"
#include "Quillory/Shared/Services/Network/QLYMAPIRequest.h"
#include "Quillory/Shared/Services/Network/QLYMAPIResponse.h"

#include <memory>
#include <mutex>

namespace qly {

// The queue of pending requests, first in, first out.
class QLYFifoQueue : public base::FifoQueue {
public:
    // Takes the first element out and hands it to the caller; none when empty.
    base::ObjectPtr copyAndPopFirst() { return takeFirst(); }
    std::vector<base::ObjectPtr> currentQueue() const { return entries(); }
};

// The hop of one answer from the network thread to the main thread.
class RequestResponsePackage : public base::Object {
public:
    // initWithRequest:andResponse:
    RequestResponsePackage(QLYMAPIRequestPtr request, QLYMAPIResponsePtr response)
        : request_(std::move(request)), response_(std::move(response)) {}
    const QLYMAPIRequestPtr& request() const { return request_; }
    const QLYMAPIResponsePtr& response() const { return response_; }

private:
    QLYMAPIRequestPtr request_;
    QLYMAPIResponsePtr response_;
};

class QLYNetworkServiceProtocol {
public:
    virtual ~QLYNetworkServiceProtocol() = default;
    virtual void sendRequest(const QLYMAPIRequestPtr& request) = 0;
};

class QLYNetworkService : public base::Thread, public QLYNetworkServiceProtocol {
public:
    static constexpr double RequestTimeout = 30.0;
    static constexpr double RunLoopSlice = 5.002;

    // Counts the initialisation: the second and every later one raises "Object doubled". The
    // service locator starts the thread.
    QLYNetworkService();

    // Queues the request (none is not queued) and, in every case, signals the thread.
    void sendRequest(const QLYMAPIRequestPtr& request) override;
    // Wakes the thread once it has published its run loop; before that it does nothing.
    void signalThread();
    // Network thread only: sends every queued request.
    void sendAllRequestsToServer();
    // Main thread only, which it checks itself (another thread fails): tells the request's observers.
    void handleResponsePackage(const std::shared_ptr<RequestResponsePackage>& package);

    const std::shared_ptr<QLYFifoQueue>& queueOfRequestsToSend() const { return queue_; }

protected:
    void main() override;

private:
    std::shared_ptr<QLYFifoQueue> queue_;
    std::mutex loopMutex_;
    std::shared_ptr<base::RunLoop> runLoop_;
    std::shared_ptr<base::RunLoopSource> runLoopSource_;
};

}  // namespace qly
