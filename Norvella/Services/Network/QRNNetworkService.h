#pragma once
// The SDK's single network thread, one per injector. Callers on any thread hand it finished
// requests; it sends them one at a time, in the order given, each with a 30-second time-out, and
// hands every answer to the request's delegate on the main thread in the same order. A request
// whose session's retry clock was set while it waited is answered "RETRY_LATER" unsent.
//
// The thread starts with the first request (or `start`); `cancel` ends it: an idle thread at once,
// a running exchange without telling its delegate. Requests handed over afterwards are never sent.

#include "Norvella/Services/Network/QRNMAPIRequest.h"
#include "Norvella/Services/Network/QRNMAPIResponse.h"
#include "Norvella/Utility/QRNFifoQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Thread.h"

#include <memory>
#include <mutex>

namespace qrn {

// The hand-over from the network thread to the main thread.
class RequestResponsePackage : public base::Object {
public:
    // initWithRequest:andResponse:
    RequestResponsePackage(QRNMAPIRequestPtr request, QRNMAPIResponsePtr response)
        : request(std::move(request)), response(std::move(response)) {}
    QRNMAPIRequestPtr request;
    QRNMAPIResponsePtr response;
};

class QRNNetworkService : public base::Thread {
public:
    // Seconds an exchange may stay idle; driven by the clock, so a virtual clock's advance ends it.
    static constexpr double RequestTimeout = 30.0;
    // The thread's run-loop slice, which bounds how long an idle thread takes to see a cancel.
    static constexpr double RunLoopSlice = 5.002;

    QRNNetworkService();
    ~QRNNetworkService() override;

    // Queues a request (none is not queued) and wakes the thread.
    virtual void sendRequest(const QRNMAPIRequestPtr& request);
    void signalThread();
    // Ends the thread (see above).
    virtual void cancel();
    // Main thread only, which it checks itself (another thread throws): tells the request's delegate.
    void handleResponsePackage(const std::shared_ptr<RequestResponsePackage>& package);
    // Network thread only: sends every queued request.
    void sendAllRequestsToServer();

    const std::shared_ptr<QRNFifoQueue>& queueOfRequestsToSend() const { return queue_; }

protected:
    void main() override;

private:
    std::shared_ptr<QRNFifoQueue> queue_;
    std::mutex loopMutex_;
    std::shared_ptr<base::RunLoopSource> runLoopSource_;
    std::shared_ptr<base::RunLoop> runLoop_;
};

}  // namespace qrn
