/*
 * Moves requests from any thread through a queue to one network thread and brings the answers back
 * to the main thread. Sending queues the request and signals a run-loop source, whose callback
 * empties the queue one exchange at a time and posts each answer as a package. The mutex guards
 * the run loop and its source, which exist only while main() runs; the cancel flag is checked
 * between the steps.
 */
#include "Norvella/Services/Network/QRNNetworkService.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Network/QRNNetworkLogText.h"
#include "Norvella/Utility/QRNConsoleLog.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/URLConnection.h"

namespace qrn {

namespace {

[[noreturn]] void assertionFailure(const std::string& reason) {
    throw base::Exception("NSInternalInconsistencyException", reason);
}

}  // namespace

QRNNetworkService::QRNNetworkService() : queue_(std::make_shared<QRNFifoQueue>()) { setName("QRNNetworkService"); }

// Requests still queued are dropped without an answer to their delegates.
QRNNetworkService::~QRNNetworkService() { queue_->clear(); }

void QRNNetworkService::sendRequest(const QRNMAPIRequestPtr& request) {
    // Queued before the start and the signal, so that the thread finds it when it wakes.
    if (request) queue_->pushBack(request);
    if (!isCancelled()) start();  // once; the thread sends what is queued as soon as it is up
    signalThread();
}

void QRNNetworkService::signalThread() {
    std::lock_guard lock(loopMutex_);
    // Before main() has set up the loop, or after it has ended, there is nothing to wake. The lock
    // keeps main() from releasing either object between this test and its use.
    if (!runLoop_ || !runLoopSource_) return;
    runLoopSource_->signal();
    runLoop_->wakeUp();
}

void QRNNetworkService::cancel() {
    // The flag goes first: a loop stopped before it was set could begin another slice.
    base::Thread::cancel();
    std::lock_guard lock(loopMutex_);
    if (runLoop_) runLoop_->stop();  // an idle thread need not wait for the end of its slice
}

void QRNNetworkService::main() {
    QRNDebugLog("%@", QRNLocalizedString("-----------------Welcome in the network thread!-----------------"));
    {
        std::lock_guard lock(loopMutex_);
        runLoop_ = base::RunLoop::current().shared();
        // The service owns the source, so a strong reference in the callback would make the two
        // keep each other alive.
        auto weakSelf = weakAs<QRNNetworkService>();
        runLoopSource_ = std::make_shared<base::RunLoopSource>([weakSelf] {
            if (auto self = weakSelf.lock()) self->sendAllRequestsToServer();
        });
        runLoop_->addSource(runLoopSource_);
    }
    // Takes loopMutex_ itself, which is not recursive, so the block above has to end first.
    signalThread();  // requests queued before the source existed go now
    while (!isCancelled()) runLoop_->runForSlice(RunLoopSlice, false);
    {
        std::lock_guard lock(loopMutex_);
        runLoop_->removeSource(runLoopSource_);
        runLoopSource_.reset();
        runLoop_.reset();
    }
    QRNDebugLog("%@", QRNLocalizedString("!!!!!!!!!!!!!!INTERNET THREAD EXITED!!!!!!!!!!!!!!!"));
}

void QRNNetworkService::sendAllRequestsToServer() {
    // Checked before anything is taken from the queue, so a call on the wrong thread loses no
    // request.
    if (base::Thread::isMainThread())
        assertionFailure(base::format("Classes(%@) method(%s) is not going in different thread!", className(),
                                      "sendAllRequestsToServer"));
    // Runs until the queue gives nothing more, so several requests may share one signal.
    while (!isCancelled()) {
        auto request = std::dynamic_pointer_cast<QRNMAPIRequest>(queue_->popFirst());
        if (!request) break;
        QRNMAPIResponsePtr response;
        if (auto refusal = request->refusalErrorMessage()) {
            response = QRNMAPIResponse::refusedWithErrorMessage(*refusal);
        } else if (request->heldBackByRetryClock()) {
            response = QRNMAPIResponse::heldBack();
        } else {
            auto urlRequest = request->urlRequest();
            urlRequest->setTimeoutInterval(RequestTimeout);
            QRNNetLog(QRNLocalizedString("[SENDING] %@"), urlRequest);
            base::HTTPURLResponsePtr headers;
            base::ErrorPtr error;
            auto data = base::URLConnection::sendSynchronousRequest(*urlRequest, &headers, &error,
                                                                    [this] { return isCancelled(); });
            if (isCancelled()) return;  // this answer is dropped; the rest stay queued
            response = std::make_shared<QRNMAPIResponse>(data, error, headers, request->expectsJSONAnswer());
            const auto& body = urlRequest->HTTPBody();
            // Bodies that are not UTF-8, such as binary uploads, are not kept with the answer.
            if (body && QRNIsUTF8(*body)) response->setRequestContent(*body);
        }
        QRNNetLog(QRNLocalizedString("[SENT][GOT RESPONSE] %@"), response);
        auto package = std::make_shared<RequestResponsePackage>(request, response);
        // The strong reference keeps the service alive until the main thread has handled the
        // package.
        auto self = sharedAs<QRNNetworkService>();
        base::performOnMainThread([self, package] { self->handleResponsePackage(package); });
    }
}

void QRNNetworkService::handleResponsePackage(const std::shared_ptr<RequestResponsePackage>& package) {
    if (!base::Thread::isMainThread())
        assertionFailure(
            base::format("Classes(%@) method(%s) is not going in main thread!", className(), "handleResponsePackage:"));
    if (package && package->request) package->request->notifyObserversAboutReceivedResponse(package->response);
}

}  // namespace qrn
