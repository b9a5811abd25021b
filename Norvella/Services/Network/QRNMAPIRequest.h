#pragma once
// One request to the QA service, built complete at construction: a JSON POST to the service's
// host and the request's path, or a multipart upload to a URL the service named. The network
// thread only sets its time-out and sends it.
//
// A JSON request carries a key (the application's, the session's): it goes only over https, or
// plain http to a loopback address (the test peers). To any other address it is answered
// "BAD_ADDRESS" on the device and nothing is sent.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/URLRequest.h"
#include "Platform/Foundation/Value.h"

#include <any>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace retry {
class RetryClock;
}

namespace qrn {

class QRNMAPIRequest;
class QRNMAPIResponse;

class QRNMAPIRequestDelegate {
public:
    virtual ~QRNMAPIRequestDelegate() = default;
    // On the main thread, once for each request the network thread sends.
    virtual void receivedResponse(const std::shared_ptr<QRNMAPIResponse>& response,
                                  const std::shared_ptr<QRNMAPIRequest>& request) = 0;
};

class QRNMAPIRequestConfigurationProtocol {
public:
    virtual ~QRNMAPIRequestConfigurationProtocol() = default;
    virtual std::optional<std::string> sendingRequestHostURL() const = 0;
    virtual std::string specializedRequestURLPath() const = 0;
    virtual bool requiresSendingTimestamp() const = 0;
};

class QRNMAPIRequest : public base::Object, public QRNMAPIRequestConfigurationProtocol {
public:
    // init: a JSON request without parameters or host.
    QRNMAPIRequest();
    // initWithParameters:hostURL: — a JSON POST of the parameters to the host joined with the path.
    QRNMAPIRequest(std::optional<base::Value> parameters, std::optional<std::string> hostURL);
    // initWithMultipartData:multiPartName:destinationURL: — one part ("screenshot" when no name is
    // given) POSTed to the URL as it stands.
    struct Multipart {};
    QRNMAPIRequest(Multipart, const std::string& data, const std::optional<std::string>& multiPartName,
                   const std::string& destinationURL);

    std::shared_ptr<QRNMAPIRequestDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QRNMAPIRequestDelegate> delegate) { delegate_ = std::move(delegate); }
    // The JSON body's top-level keys; none for multipart and photo requests.
    const std::optional<base::Value>& requestParameters() const;
    // A free slot for the caller (the uploader keeps the sent file's path here).
    std::any additionalObject;
    // The retry clock of the session store the request belongs to, and whether it is that clock's
    // probe. A request whose clock was set after it was handed over is held back by the network
    // thread, so that nothing more goes to a service that just failed.
    std::shared_ptr<retry::RetryClock> retryClock;
    bool probesRetryClock = false;
    bool heldBackByRetryClock() const;
    const std::shared_ptr<base::URLRequest>& urlRequest() const { return urlRequest_; }
    const std::optional<std::string>& hostURL() const { return hostURL_; }

    // QRNMAPIRequestConfigurationProtocol
    std::optional<std::string> sendingRequestHostURL() const override { return hostURL_; }
    std::string specializedRequestURLPath() const override { return "/"; }
    bool requiresSendingTimestamp() const override { return false; }

    // Tells the delegate, if it is still there.
    void notifyObserversAboutReceivedResponse(const std::shared_ptr<QRNMAPIResponse>& response);

    // Whether the answer is read as a JSON object (JSON requests) or as plain bytes (uploads and
    // photos).
    bool expectsJSONAnswer() const { return expectsJSONAnswer_; }
    // The error name a request that must not be sent is answered with, without any exchange.
    const std::optional<std::string>& refusalErrorMessage() const { return refusalErrorMessage_; }

    std::string description() const override;

protected:
    // For subclasses, which fill their parameters and then build.
    struct Deferred {};
    explicit QRNMAPIRequest(Deferred) {}
    void buildJSONRequest(std::optional<base::Value> parameters, std::optional<std::string> hostURL);
    // The same with a first key whose value is JSON text already: the body is what
    // buildJSONRequest makes of the parameters with that value put first, without taking the text
    // apart. The text must be one valid JSON value.
    void buildJSONRequest(const std::string& firstKey, std::string_view firstValueJSON, base::Value otherParameters,
                          std::optional<std::string> hostURL);
    // A plain request of the platform's defaults (GET, no body, no added header).
    void buildPlainRequest(const std::string& url);
    void refuseToSend(std::string errorMessage) { refusalErrorMessage_ = std::move(errorMessage); }

private:
    // A JSON request's address must keep its keys from other readers.
    void refuseUnlessConfidential();

    std::weak_ptr<QRNMAPIRequestDelegate> delegate_;
    // Read from the body when first asked for, for a body built from JSON text.
    mutable std::optional<base::Value> requestParameters_;
    mutable std::once_flag parametersFromBody_;
    bool parametersInBody_ = false;
    std::shared_ptr<base::URLRequest> urlRequest_ = std::make_shared<base::URLRequest>();
    std::optional<std::string> hostURL_;
    bool expectsJSONAnswer_ = true;
    std::optional<std::string> refusalErrorMessage_;
};

using QRNMAPIRequestPtr = std::shared_ptr<QRNMAPIRequest>;

}  // namespace qrn
