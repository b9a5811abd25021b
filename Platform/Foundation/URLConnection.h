#pragma once
// URL loading over libcurl, in the platform's three forms: synchronous (the caller's thread waits),
// delegate-based (a connection object reports to its delegate) and block-based (a completion runs on
// an operation queue). HTTP/1.1 with header names sent exactly as given, no "Expect: 100-continue",
// redirects followed (credentials never carried to another host, scheme or port), and TLS always
// verified against the trust store of URLSession.
//
// Every exchange runs on one transfer engine (one I/O thread), which keeps connections and TLS
// sessions for reuse and caps how many run at once (URLSession's settings).
//
// The request's time-out is an idle time: the exchange fails with URLErrorTimedOut when no byte has
// moved for that long on the clock, so a virtual clock's advance can drive it.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/URLAuthenticationChallenge.h"
#include "Platform/Foundation/URLRequest.h"
#include "Platform/Foundation/URLResponse.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace base {

class OperationQueue;
class RunLoop;
class URLConnection;

namespace detail {
struct URLTransferControl;
}  // namespace detail

// Every message arrives on the connection's delegate queue, or else on the run loop of the thread
// that started it, in the order of events. Nothing arrives after `cancel`.
class URLConnectionDelegate {
public:
    virtual ~URLConnectionDelegate() = default;
    virtual void didReceiveResponse(URLConnection& connection, const HTTPURLResponsePtr& response);
    virtual void didReceiveData(URLConnection& connection, const std::string& data);
    virtual void didFinishLoading(URLConnection& connection);
    virtual void didFailWithError(URLConnection& connection, const ErrorPtr& error);
    // Answers with performDefaultHandling unless a delegate says otherwise; the connection waits
    // for the answer (which may come later, from any thread).
    virtual void willSendRequestForAuthenticationChallenge(
        URLConnection& connection, const std::shared_ptr<URLAuthenticationChallenge>& challenge);
};

class URLConnection : public Object {
    // Only make() builds one: it starts the transfer there when asked to.
    struct Private {
        explicit Private() = default;
    };

public:
    // The connection keeps its delegate until it has finished, failed or been cancelled.
    URLConnection(Private, const URLRequest& request, std::shared_ptr<URLConnectionDelegate> delegate);
    ~URLConnection() override;
    static std::shared_ptr<URLConnection> make(const URLRequest& request,
                                               std::shared_ptr<URLConnectionDelegate> delegate,
                                               bool startImmediately = true);

    const URLRequest& originalRequest() const { return *request_; }
    // Before start: the queue the delegate's messages run on.
    void setDelegateQueue(std::shared_ptr<OperationQueue> queue);
    // Before start: the delegate's messages run on the transfer thread as they arrive, as one of
    // the delegate queue's operations, whenever that queue has a free place (otherwise they wait
    // there as usual). Only for a delegate that does short work and never waits: meanwhile no
    // other exchange moves.
    void setDelegateMessagesHandledOnArrival(bool onArrival);
    // Once; later calls do nothing.
    void start();
    void cancel();

    // The body (present, maybe empty, whenever the server answered, whatever its status), or none
    // with `error` set when the exchange failed. `shouldCancel`, polled while it runs, ends it with
    // URLErrorCancelled.
    static std::optional<std::string> sendSynchronousRequest(const URLRequest& request, HTTPURLResponsePtr* response,
                                                             ErrorPtr* error,
                                                             const std::function<bool()>& shouldCancel = nullptr);

    using CompletionHandler = std::function<void(const HTTPURLResponsePtr& response,
                                                 const std::optional<std::string>& data, const ErrorPtr& error)>;
    // Runs the exchange on the transfer engine; the handler runs on `queue`, or the main queue.
    static void sendAsynchronousRequest(const URLRequest& request, std::shared_ptr<OperationQueue> queue,
                                        CompletionHandler handler);
    // The most bytes of an answer that sendAsynchronousRequestHandledOnArrival handles on the
    // transfer thread: parsing this much takes well under a millisecond.
    static constexpr size_t ArrivalHandlingLimit = 64 * 1024;
    // As sendAsynchronousRequest, but a failure or an answer of at most ArrivalHandlingLimit bytes
    // is handled on the transfer thread as it arrives, without a hand-off to `queue`; a longer answer
    // goes to `queue`. Only for a handler that does short work and never waits: meanwhile no other
    // exchange moves (a synchronous request made there fails at once).
    static void sendAsynchronousRequestHandledOnArrival(const URLRequest& request,
                                                        std::shared_ptr<OperationQueue> queue,
                                                        CompletionHandler handler);

private:
    void run();
    void deliver(std::function<void(URLConnectionDelegate&, URLConnection&)> message, bool last);
    // Runs the messages waiting, oldest first, until none is left.
    void drainMessages();

    std::shared_ptr<URLRequest> request_;
    std::mutex mutex_;
    // Messages wait here and one operation at a time runs them, so a queue that runs several
    // operations at once still gets them one after another, in order. A message holds no reference
    // to the connection: one whose run a quitting queue drops must not keep the connection alive.
    std::deque<std::function<void(URLConnection&)>> pending_;
    bool draining_ = false;
    std::shared_ptr<URLConnectionDelegate> delegate_;
    std::shared_ptr<OperationQueue> queue_;
    std::shared_ptr<RunLoop> runLoop_;
    bool onArrival_ = false;
    std::shared_ptr<detail::URLTransferControl> control_;
    std::atomic<bool> started_{false};
};

}  // namespace base
