#pragma once
// VKORequest: one HTTP exchange of the console app over the platform's delegate-based connection,
// handing the outcome to a completion closure on the given operation queue. Used for the session
// check of a saved token and for the first logon of an appliance.
//
// An object serves one exchange. The caller keeps no reference: the connection holds the object
// (its delegate) until the exchange has ended. The closure runs exactly once, on the given queue:
// with the response and the whole body whatever the status, or with the error alone when the
// exchange failed (a network error, a time-out, a server the platform does not trust).
//
// The connection's messages arrive on the given queue too, one after another in order even when
// the queue runs several operations at once.

#include "Platform/Foundation/URLConnection.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace base {
class OperationQueue;
}

namespace vko {

class VKORequest : public base::Object, public base::URLConnectionDelegate {
public:
    using Closure = std::function<void(const base::HTTPURLResponsePtr& response, const std::optional<std::string>& data,
                                       const base::ErrorPtr& error)>;

    VKORequest();

    void sendRequest(const base::URLRequest& request, std::shared_ptr<base::OperationQueue> queue, Closure closure);

    // The last response received (an empty one until a response arrives) and the body so far.
    base::HTTPURLResponsePtr response() const;
    std::string data() const;

    void didReceiveResponse(base::URLConnection& connection, const base::HTTPURLResponsePtr& response) override;
    void didReceiveData(base::URLConnection& connection, const std::string& data) override;
    void didFinishLoading(base::URLConnection& connection) override;
    void didFailWithError(base::URLConnection& connection, const base::ErrorPtr& error) override;
    // The platform has verified the server's chain for the requested host before this is asked;
    // the challenge is answered once, with the platform's handling (a refused chain never gets here:
    // the exchange fails with the platform's error).
    void willSendRequestForAuthenticationChallenge(
        base::URLConnection& connection, const std::shared_ptr<base::URLAuthenticationChallenge>& challenge) override;

private:
    // Hands the outcome to the closure, once (it runs on the request's queue, as every message does).
    void finish(const base::HTTPURLResponsePtr& response, const std::optional<std::string>& data,
                const base::ErrorPtr& error);

    mutable std::mutex mutex_;
    Closure closure_;
    base::HTTPURLResponsePtr response_;
    std::string data_;
};

}  // namespace vko
