/*
 * Runs HTTP exchanges on the transfer engine and brings their results back in three ways: to a
 * waiting thread, to a completion handler, or as a series of delegate messages. For the delegate
 * form, start picks where messages go and run turns the engine's events into calls to deliver,
 * which queues them for drainMessages to run in order. The connection's mutex guards the message
 * queue, the delegate and the delivery settings, while the shared control carries cancellation
 * between the caller, the engine and a pending trust challenge.
 */
#include "Platform/Foundation/URLConnection.h"

#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TransferEngine.h"
#include "Platform/Foundation/URLError.h"

#include <condition_variable>

namespace base {

using detail::submitTransfer;
using detail::TransferEvents;
using detail::TransferOutcome;

void URLConnectionDelegate::didReceiveResponse(URLConnection&, const HTTPURLResponsePtr&) {}
void URLConnectionDelegate::didReceiveData(URLConnection&, const std::string&) {}
void URLConnectionDelegate::didFinishLoading(URLConnection&) {}
void URLConnectionDelegate::didFailWithError(URLConnection&, const ErrorPtr&) {}
void URLConnectionDelegate::willSendRequestForAuthenticationChallenge(
    URLConnection&, const std::shared_ptr<URLAuthenticationChallenge>& challenge) {
    challenge->performDefaultHandling();
}

// ---------------------------------------------------------------------------------------------
// The three forms

namespace {

// The operation owns the outcome, since it may run long after the engine's callback has returned.
void handleOnQueue(OperationQueue& queue, const URLConnection::CompletionHandler& handler, TransferOutcome outcome) {
    queue.addOperation(
        [handler, outcome = std::move(outcome)] { handler(outcome.response, outcome.data, outcome.error); });
}

}  // namespace

std::optional<std::string> URLConnection::sendSynchronousRequest(const URLRequest& request,
                                                                 HTTPURLResponsePtr* response, ErrorPtr* error,
                                                                 const std::function<bool()>& shouldCancel) {
    struct Waiter {
        std::mutex mutex;
        std::condition_variable condition;
        bool done = false;
        TransferOutcome outcome;
    };
    // The engine's thread would wait for itself.
    if (detail::onTransferThread()) {
        if (error)
            *error = makeURLError(URLErrorUnknown, request.URL(),
                                  "a synchronous request cannot wait on the transfer thread");
        if (response) *response = nullptr;
        return std::nullopt;
    }
    // Shared with the completion, which still has to unlock the mutex after waking the caller; the
    // caller may by then have returned.
    auto waiter = std::make_shared<Waiter>();
    auto control = std::make_shared<detail::URLTransferControl>();
    submitTransfer(request, TransferEvents{}, control, [waiter](TransferOutcome outcome) {
        std::lock_guard lock(waiter->mutex);
        waiter->outcome = std::move(outcome);
        waiter->done = true;
        waiter->condition.notify_all();
    });
    std::unique_lock lock(waiter->mutex);
    while (!waiter->done) {
        if (!shouldCancel) {
            waiter->condition.wait(lock);
            continue;
        }
        // The caller's question is asked on the caller's thread, now and then.
        waiter->condition.wait_for(lock, std::chrono::milliseconds(20));
        if (waiter->done) break;
        // The question runs unlocked, so the completion can record its outcome meanwhile.
        // Cancelling doesn't leave the loop: the wait goes on until the engine reports the
        // outcome, which is then returned like any other.
        lock.unlock();
        if (shouldCancel()) control->cancel();
        lock.lock();
    }
    if (response) *response = waiter->outcome.response;
    if (error) *error = waiter->outcome.error;
    return std::move(waiter->outcome.data);
}

void URLConnection::sendAsynchronousRequest(const URLRequest& request, std::shared_ptr<OperationQueue> queue,
                                            CompletionHandler handler) {
    if (!queue) queue = OperationQueue::mainQueue();
    submitTransfer(request, TransferEvents{}, std::make_shared<detail::URLTransferControl>(),
                   [queue, handler = std::move(handler)](TransferOutcome outcome) {
                       if (handler) handleOnQueue(*queue, handler, std::move(outcome));
                   });
}

void URLConnection::sendAsynchronousRequestHandledOnArrival(const URLRequest& request,
                                                            std::shared_ptr<OperationQueue> queue,
                                                            CompletionHandler handler) {
    if (!queue) queue = OperationQueue::mainQueue();
    submitTransfer(request, TransferEvents{}, std::make_shared<detail::URLTransferControl>(),
                   [queue, handler = std::move(handler)](TransferOutcome outcome) {
                       if (!handler) return;
                       // An answer of exactly 65,536 bytes is handled here and one of 65,537 goes
                       // to the queue. An outcome without data has nothing long to parse, so it
                       // stays here as well.
                       if (!outcome.data || outcome.data->size() <= ArrivalHandlingLimit) {
                           handler(outcome.response, outcome.data, outcome.error);
                       } else {
                           handleOnQueue(*queue, handler, std::move(outcome));
                       }
                   });
}

URLConnection::URLConnection(Private, const URLRequest& request, std::shared_ptr<URLConnectionDelegate> delegate)
    : request_(request.copy()),
      delegate_(std::move(delegate)),
      control_(std::make_shared<detail::URLTransferControl>()) {}

URLConnection::~URLConnection() = default;

std::shared_ptr<URLConnection> URLConnection::make(const URLRequest& request,
                                                   std::shared_ptr<URLConnectionDelegate> delegate,
                                                   bool startImmediately) {
    auto connection = std::make_shared<URLConnection>(Private{}, request, std::move(delegate));
    if (startImmediately) connection->start();
    return connection;
}

void URLConnection::setDelegateQueue(std::shared_ptr<OperationQueue> queue) {
    std::lock_guard lock(mutex_);
    // start sets started_ before it takes this mutex. A setter that still sees false here
    // therefore finishes before start reads queue_, and one that comes later changes nothing.
    if (!started_.load()) queue_ = std::move(queue);
}

void URLConnection::setDelegateMessagesHandledOnArrival(bool onArrival) {
    std::lock_guard lock(mutex_);
    if (!started_.load()) onArrival_ = onArrival;
}

void URLConnection::start() {
    // The exchange lets a single caller through even when threads race. A connection cancelled
    // before its start submits nothing, so its delegate hears nothing.
    if (started_.exchange(true) || control_->cancelled.load()) return;
    {
        std::lock_guard lock(mutex_);
        // Looked up here because the current run loop depends on the calling thread; with a
        // delegate queue set, no run loop is needed.
        if (!queue_) runLoop_ = RunLoop::current().shared();
    }
    run();
}

// The flag goes up before the delegate is dropped, so messages still in pending_ find it when
// their turn comes and return without calling anyone.
void URLConnection::cancel() {
    control_->cancel();
    std::lock_guard lock(mutex_);
    delegate_.reset();
}

// Queues one message and, unless a drain is already due, arranges one. `last` marks the message
// that ends the exchange, after which the connection no longer holds its delegate.
void URLConnection::deliver(std::function<void(URLConnectionDelegate&, URLConnection&)> message, bool last) {
    auto self = sharedAs<URLConnection>();
    auto block = [message = std::move(message), last](URLConnection& connection) {
        std::shared_ptr<URLConnectionDelegate> delegate;
        {
            std::lock_guard lock(connection.mutex_);
            if (connection.control_->cancelled.load()) return;
            delegate = connection.delegate_;
            // Dropped before the message runs, while the local pointer keeps the delegate alive
            // for the call. This also breaks the cycle when the delegate owns the connection.
            if (last) connection.delegate_.reset();
        }
        // Runs without the mutex, so a delegate may call cancel, which takes it, from inside a
        // message.
        if (delegate) message(*delegate, connection);
    };
    std::shared_ptr<OperationQueue> queue;
    std::shared_ptr<RunLoop> loop;
    bool onArrival = false;
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(block));
        // When a response, a body piece and the end arrive in one pass, the first sets draining_
        // and the other two stop here; the single drain then runs all three.
        if (draining_) return;  // the running drain takes it
        draining_ = true;
        queue = queue_;
        loop = runLoop_;
        onArrival = onArrival_;
    }
    // Messages the transfer thread gives in one pass (a small answer's response, body and end) wait
    // for its end and go in one operation.
    detail::handOffAfterThisPass([self, queue = std::move(queue), loop = std::move(loop), onArrival] {
        auto drain = [self] { self->drainMessages(); };
        // Falls through to an ordinary operation when the queue has no free place or the hand-off
        // runs on another thread.
        if (queue && onArrival && detail::onTransferThread() && queue->runHereIfFree(drain)) return;
        if (queue) {
            queue->addOperation(std::move(drain));
        } else if (loop) {
            loop->perform(std::move(drain));
        }
    });
}

void URLConnection::drainMessages() {
    for (;;) {
        std::function<void(URLConnection&)> next;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty()) {
                // Cleared under the same lock that found the queue empty. Otherwise a message
                // added in between would see a drain running and wait with nobody to take it.
                draining_ = false;
                return;
            }
            next = std::move(pending_.front());
            pending_.pop_front();
        }
        next(*this);
    }
}

// Hands the exchange to the transfer engine, whose thread reports through `deliver`.
void URLConnection::run() {
    // The callbacks hold the connection, so it lives as long as the engine keeps them, even if the
    // caller lets go of it.
    auto self = sharedAs<URLConnection>();
    TransferEvents events;
    events.didReceiveResponse = [self](const HTTPURLResponsePtr& response) {
        self->deliver([response](URLConnectionDelegate& d, URLConnection& c) { d.didReceiveResponse(c, response); },
                      false);
    };
    events.didReceiveData = [self](std::string_view data) {
        self->deliver(
            [data = std::string(data)](URLConnectionDelegate& d, URLConnection& c) { d.didReceiveData(c, data); },
            false);
    };
    bool hasDelegate = false;
    {
        std::lock_guard lock(mutex_);
        hasDelegate = delegate_ != nullptr;
    }
    // Without a delegate no challenge is raised: deliver would find nobody to give it to, and
    // dropping it would refuse the server.
    if (hasDelegate)
        events.challengeTrust = [self](const ServerTrust& trust, std::function<void(bool)> answered) {
            auto control = self->control_;
            auto answer = std::make_shared<URLAuthenticationChallenge::Answer>();
            // Set before the answer is shared through the control. The control and the answer
            // refer to each other until an answer comes; give moves this handler out and the reset
            // below lets go of the answer.
            answer->onAnswer = [control, answered = std::move(answered)](bool proceed) {
                {
                    std::lock_guard lock(control->mutex);
                    control->pendingChallenge.reset();
                }
                // A yes that comes after a cancel still counts as a refusal.
                answered(proceed && !control->cancelled.load());
            };
            {
                std::lock_guard lock(control->mutex);
                control->pendingChallenge = answer;
            }
            // Checked after pendingChallenge is stored, because a cancel that ran earlier could
            // not have found it there. The call is made outside the control's mutex, which
            // onAnswer takes. The challenge is still delivered below, but its message is skipped
            // and its own refusal is ignored as a second answer.
            if (control->cancelled.load()) answer->give(false);
            // A challenge that is dropped unanswered (the connection cancelled first) refuses.
            auto challenge = std::make_shared<URLAuthenticationChallenge>(trust, answer);
            self->deliver([challenge](URLConnectionDelegate& d,
                                      URLConnection& c) { d.willSendRequestForAuthenticationChallenge(c, challenge); },
                          false);
        };
    // Exactly one closing message is queued, failure or finish, behind any response and data
    // already waiting in pending_.
    submitTransfer(*request_, std::move(events), control_, [self](TransferOutcome outcome) {
        if (outcome.error) {
            self->deliver(
                [error = outcome.error](URLConnectionDelegate& d, URLConnection& c) { d.didFailWithError(c, error); },
                true);
        } else {
            self->deliver([](URLConnectionDelegate& d, URLConnection& c) { d.didFinishLoading(c); }, true);
        }
    });
}

}  // namespace base
