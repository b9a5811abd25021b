/*
 * Drains a queue of requests through a blocking HTTP exchange on a thread of its own and carries
 * each answer back to the main thread. Callers push and then signal; the run-loop source's
 * callback empties the queue in one pass. The loop and its source are published under one mutex
 * when the thread starts and withdrawn under it at the end, so a signal finds both or does
 * nothing.
 */
#include "Quillory/Shared/Services/Network/QLYNetworkService.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/URLConnection.h"
#include "Quillory/Shared/Utility/QLYDebugLog.h"

#include <atomic>

namespace qly {

namespace {

// Counts constructions, not living objects: it is not lowered again, so destroying the first
// service does not make room for a second.
std::atomic<int> networkServiceInitialisations{0};

[[noreturn]] void networkAssertionFailure(const std::string& reason) {
    throw base::Exception("NSInternalInconsistencyException", reason);
}

}  // namespace

QLYNetworkService::QLYNetworkService() {
    // fetch_add returns the count before the call: the first construction gets 0 and passes, the
    // second gets 1 and throws.
    if (networkServiceInitialisations.fetch_add(1) > 0)
        throw base::Exception("Object doubled",
                              base::format("Class %@ has been instantiated more than once! Use %@ to get the "
                                           "instance of it, please!",
                                           "QLYNetworkService", "QLYServiceFactory"));
    queue_ = std::make_shared<QLYFifoQueue>();
    setName("QLYNetworkService");
}

void QLYNetworkService::sendRequest(const QLYMAPIRequestPtr& request) {
    if (request) queue_->pushBack(request);
    signalThread();
}

void QLYNetworkService::signalThread() {
    std::lock_guard lock(loopMutex_);
    // A request pushed this early is not lost: it waits in the queue for the signal that main()
    // gives itself.
    if (!runLoop_ || !runLoopSource_) return;
    runLoopSource_->signal();
    runLoop_->wakeUp();
}

void QLYNetworkService::main() {
    QLYLog("%@", "-----------------Welcome in the network thread!-----------------");
    {
        std::lock_guard lock(loopMutex_);
        runLoop_ = base::RunLoop::current().shared();
        // The service owns the source and the source owns this callback; a strong capture would
        // close a cycle and keep both alive.
        auto weakSelf = weakAs<QLYNetworkService>();
        runLoopSource_ = std::make_shared<base::RunLoopSource>([weakSelf] {
            if (auto self = weakSelf.lock()) self->sendAllRequestsToServer();
        });
        runLoop_->addSource(runLoopSource_);
    }
    // Stands outside the block above because signalThread() locks the same non-recursive mutex.
    signalThread();  // requests queued before the thread was ready go now
    // Until the process exits, which cancels the thread and stops its loop.
    while (!isCancelled()) runLoop_->runForSlice(RunLoopSlice, false);
    std::lock_guard lock(loopMutex_);
    runLoop_->removeSource(runLoopSource_);
    runLoopSource_.reset();
    runLoop_.reset();
}

void QLYNetworkService::sendAllRequestsToServer() {
    if (base::Thread::isMainThread())
        networkAssertionFailure(base::format("Classes(%@) method(%s) is not going in different thread!", className(),
                                             "sendAllRequestsToServer"));
    // An empty queue gives null, which ends the pass. Requests pushed while an exchange blocks are
    // still taken in this pass.
    while (auto request = std::dynamic_pointer_cast<QLYMAPIRequest>(queue_->copyAndPopFirst())) {
        QLYMAPIResponsePtr response;
        const auto& urlRequest = request->urlRequest();
        // A refused request takes the same way back as a sent one, so its observers are told in
        // queue order too.
        if (auto refusal = request->refusalErrorMessage()) {
            response = QLYMAPIResponse::refusedWithErrorMessage(*refusal);
        } else {
            urlRequest->setTimeoutInterval(RequestTimeout);
            QLYNetLog("[SENDING] %@", request);
            base::HTTPURLResponsePtr headers;
            base::ErrorPtr error;
            auto data = base::URLConnection::sendSynchronousRequest(*urlRequest, &headers, &error);
            response = std::make_shared<QLYMAPIResponse>(data, error, headers, request->expectsJSONAnswer());
        }
        const auto& body = urlRequest->HTTPBody();
        // A body that is not UTF-8 text is left out of the response, whose request content then
        // stays none.
        if (body && base::isValidUTF8(*body)) response->setRequestContent(*body);
        QLYNetLog("[SENT][GOT RESPONSE] %@", response);
        auto package = std::make_shared<RequestResponsePackage>(request, response);
        auto self = sharedAs<QLYNetworkService>();
        // The closure holds the service and the package until the main thread has run it.
        base::performOnMainThread([self, package] { self->handleResponsePackage(package); });
    }
}

void QLYNetworkService::handleResponsePackage(const std::shared_ptr<RequestResponsePackage>& package) {
    if (!base::Thread::isMainThread())
        networkAssertionFailure(
            base::format("Classes(%@) method(%s) is not going in main thread!", className(), "handleResponsePackage:"));
    if (package && package->request()) package->request()->notifyObserversAboutReceivedResponse(package->response());
}

}  // namespace qly
