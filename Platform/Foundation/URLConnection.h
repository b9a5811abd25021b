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

// A server's certificate chain, after the system has verified it for the host.
class ServerTrust {
public:
    ServerTrust(std::string host, long port, std::vector<std::string> certificates);

    const std::string& host() const { return host_; }
    long port() const { return port_; }
    // DER bytes, the server's own certificate first.
    const std::vector<std::string>& certificates() const { return certificates_; }
    // Lower-case hex SHA-256 of the server's certificate, and of its SubjectPublicKeyInfo (the usual
    // pins); empty when there is no certificate.
    std::string leafCertificateSHA256() const;
    std::string publicKeySHA256() const;

private:
    std::string host_;
    long port_;
    std::vector<std::string> certificates_;
};

// Presented to a delegate when a secure connection is up and its chain has passed the system's
// verification, before anything is sent. The delegate can let it go on or refuse it (pinning);
// nothing here accepts a server the system refused.
class URLAuthenticationChallenge : public Object {
public:
    struct Answer;
    URLAuthenticationChallenge(ServerTrust trust, std::shared_ptr<Answer> answer);
    ~URLAuthenticationChallenge() override;

    const ServerTrust& serverTrust() const { return trust_; }
    // The first answer counts; a challenge dropped without one is refused.
    void performDefaultHandling();
    void cancelAuthenticationChallenge();

private:
    ServerTrust trust_;
    std::shared_ptr<Answer> answer_;
};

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
public:
    // The connection keeps its delegate until it has finished, failed or been cancelled.
    URLConnection(const URLRequest& request, std::shared_ptr<URLConnectionDelegate> delegate);
    ~URLConnection() override;
    static std::shared_ptr<URLConnection> make(const URLRequest& request,
                                               std::shared_ptr<URLConnectionDelegate> delegate,
                                               bool startImmediately = true);

    const URLRequest& originalRequest() const { return *request_; }
    // Before start: the queue the delegate's messages run on.
    void setDelegateQueue(std::shared_ptr<OperationQueue> queue);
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
    std::shared_ptr<detail::URLTransferControl> control_;
    std::atomic<bool> started_{false};
};

namespace detail {
// The platform code for a failed libcurl exchange (`curlCode`) and the system's errno of the
// connection attempt.
long urlErrorCodeForTransferFailure(int curlCode, long osErrno);

// Whether a hop that failed with `curlCode` goes out once more, on a new connection: only after a
// kept connection failed before any byte of the answer came, and, unless the method is idempotent,
// before any byte of the request went out.
bool retriesOnFreshConnection(const std::string& method, int curlCode, bool reusedConnection, bool answerArrived,
                              bool requestBytesSent);

// An exchange under way, as a test that moves a virtual clock against it may see it.
struct URLExchangeState {
    // The whole request went out and no byte of the answer came yet: only the answer or the clock
    // can move its time-out now.
    bool awaitingAnswer = false;
    // The clock's time at the latest time-out check the exchange came through.
    double timeOutCheckedAt = 0;
};
std::vector<URLExchangeState> runningURLExchanges();
}  // namespace detail

}  // namespace base
