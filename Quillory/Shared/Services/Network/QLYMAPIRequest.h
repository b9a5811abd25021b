#pragma once
// One request of the older edition, built complete at initialisation: a JSON POST ("text/json")
// to the server address and the request's path, a one-picture multipart upload to an address the
// server named, or a plain download. The network thread only sets its time-out and sends it.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/URLRequest.h"
#include "Platform/Foundation/Value.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qly {

class QLYMAPIRequest;
class QLYMAPIResponse;

class QLYMAPIRequestObserver {
public:
    virtual ~QLYMAPIRequestObserver() = default;
    // On the main thread, once per answer.
    virtual void receivedResponse(const std::shared_ptr<QLYMAPIResponse>& response,
                                  const std::shared_ptr<QLYMAPIRequest>& request) = 0;
};

class QLYMAPIRequestConfigurationProtocol {
public:
    virtual ~QLYMAPIRequestConfigurationProtocol() = default;
    virtual std::string specializedRequestURLPath() const = 0;
    virtual std::string sendingRequestHostURL() const = 0;
    virtual bool requiresSendingTimestamp() const = 0;
};

class QLYMAPIRequest : public base::Object, public QLYMAPIRequestConfigurationProtocol {
public:
    // init / initWithParameters: — no parameters give the body "{}".
    explicit QLYMAPIRequest(std::optional<base::Value> parameters = std::nullopt);
    // initWithMultipartData:multiPartName:destinationURL: — a missing part name is "screenshot".
    struct Multipart {};
    QLYMAPIRequest(Multipart, const std::string& data, const std::optional<std::string>& multiPartName,
                   const std::string& destinationURL);

    // The observers are kept until they remove themselves.
    void addObserver(const std::shared_ptr<QLYMAPIRequestObserver>& observer);
    void removeObserver(const QLYMAPIRequestObserver* observer);
    // Tells every observer of a snapshot, so that observers may remove themselves meanwhile.
    void notifyObserversAboutReceivedResponse(const std::shared_ptr<QLYMAPIResponse>& response);

    const std::optional<base::Value>& requestParameters() const { return requestParameters_; }
    // The caller's tag, handed back with the answer (a session keeps the packet's path here).
    const base::ObjectPtr& additionalObject() const { return additionalObject_; }
    void setAdditionalObject(base::ObjectPtr object) { additionalObject_ = std::move(object); }
    const std::shared_ptr<base::URLRequest>& urlRequest() const { return urlRequest_; }

    // Whether the answer must be a JSON object (all but plain downloads).
    bool expectsJSONAnswer() const { return expectsJSONAnswer_; }
    // The error a request that must not leave the device is answered with, without an exchange.
    const std::optional<std::string>& refusalErrorMessage() const { return refusalErrorMessage_; }

    std::string specializedRequestURLPath() const override { return "/"; }
    std::string sendingRequestHostURL() const override;
    bool requiresSendingTimestamp() const override { return false; }

    std::string description() const override;

protected:
    struct Deferred {};
    explicit QLYMAPIRequest(Deferred) {}
    // Subclasses build once their own path answers.
    void buildJSONRequest(std::optional<base::Value> parameters);
    void buildPlainRequest(const std::string& url);
    void refuseToSend(std::string errorMessage) { refusalErrorMessage_ = std::move(errorMessage); }

private:
    std::optional<base::Value> requestParameters_;
    std::shared_ptr<base::URLRequest> urlRequest_ = std::make_shared<base::URLRequest>();
    base::ObjectPtr additionalObject_;
    bool expectsJSONAnswer_ = true;
    std::optional<std::string> refusalErrorMessage_;
    std::mutex observersMutex_;
    std::vector<std::shared_ptr<QLYMAPIRequestObserver>> observers_;
};

using QLYMAPIRequestPtr = std::shared_ptr<QLYMAPIRequest>;

}  // namespace qly
