/*
 * Turns parameters, an upload or a plain address into a URL request that is ready to send. JSON
 * requests go through one of two builders, which set host, address, headers and body and end with
 * a check of the address. A failed check does not throw: it leaves an error name in the request,
 * which the network thread reads before it would send. Parameters are either kept from the build
 * or read back from the body when first asked for.
 */
#include "Norvella/Services/Network/QRNMAPIRequest.h"

#include "Norvella/Services/Network/QRNErrorNames.h"
#include "Norvella/Services/Network/QRNMAPIResponse.h"
#include "Norvella/Utility/QRNConsoleLog.h"
#include "Norvella/Utility/QRNJSONHandler.h"
#include "Platform/Components/RetryClock/RetryClock.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ConfidentialURL.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/MultipartForm.h"

namespace qrn {

QRNMAPIRequest::QRNMAPIRequest() : QRNMAPIRequest(std::nullopt, std::nullopt) {}

// While this constructor runs, virtual calls reach this class only, so the path is "/" and the
// host is hostURL_. A subclass with its own path or host must use the Deferred constructor and
// call a builder from its own constructor.
QRNMAPIRequest::QRNMAPIRequest(std::optional<base::Value> parameters, std::optional<std::string> hostURL) {
    buildJSONRequest(std::move(parameters), std::move(hostURL));
}

const std::optional<base::Value>& QRNMAPIRequest::requestParameters() const {
    if (parametersInBody_) {
        // Callers on several threads may ask at once: one parses, the others wait for it. A body
        // that does not parse leaves the parameters none, and it is not tried again.
        std::call_once(parametersFromBody_, [this] {
            if (const auto& body = urlRequest_->HTTPBody()) requestParameters_ = base::parseJSON(*body);
        });
    }
    return requestParameters_;
}

void QRNMAPIRequest::buildJSONRequest(const std::string& firstKey, std::string_view firstValueJSON,
                                      base::Value otherParameters, std::optional<std::string> hostURL) {
    auto rest = QRNJSONHandler::createJSONStringFromObject(otherParameters);
    // Without usable text for the other parameters there is nothing to splice into, so the request
    // is built with the first key alone.
    if (!rest || rest->size() < 2) {
        base::Value parameters = base::Value::object();
        parameters[firstKey] = base::Value::parse(firstValueJSON);
        buildJSONRequest(std::move(parameters), std::move(hostURL));
        return;
    }
    // What the whole object's dump would be: the first key, its compact value, then the others.
    std::string body;
    body.reserve(firstKey.size() + firstValueJSON.size() + rest->size() + 8);
    body += "{";
    body += base::Value(firstKey).dump();
    body += ":";
    body += firstValueJSON;
    // With key "a", value [1] and others {"b":2}, the body becomes {"a":[1],"b":2}: the others are
    // appended from index 1, without their opening brace. Empty others are "{}", size 2, so no
    // comma is written and only "}" follows.
    if (rest->size() > 2) body += ",";
    body.append(*rest, 1);
    parametersInBody_ = true;
    // Must be set before the address is formed, since sendingRequestHostURL() reads it by default.
    hostURL_ = std::move(hostURL);
    expectsJSONAnswer_ = true;
    urlRequest_->setURL(base::format("%@%@", sendingRequestHostURL(), specializedRequestURLPath()));
    urlRequest_->setHTTPMethod("POST");
    // The length has to be taken before the body is moved into the request below.
    urlRequest_->setValue(base::format("%ld", static_cast<long>(body.size())), "Content-length");
    urlRequest_->setValue(std::string("application/json"), "Content-type");
    urlRequest_->setHTTPBody(std::move(body));
    urlRequest_->setBodyCarriesCredential(true);  // the application's and the session's keys
    refuseUnlessConfidential();
}

// Judges the address already set on urlRequest_, so it must run after setURL.
void QRNMAPIRequest::refuseUnlessConfidential() {
    if (base::isConfidentialURL(urlRequest_->URL())) return;
    QRNWarningLog("Request refused: keys are sent over https only (%@)",
                  base::URLWithoutCredentials(urlRequest_->URL()));
    refuseToSend(QRNErrorBadAddress);
}

void QRNMAPIRequest::buildJSONRequest(std::optional<base::Value> parameters, std::optional<std::string> hostURL) {
    requestParameters_ = std::move(parameters);
    hostURL_ = std::move(hostURL);
    expectsJSONAnswer_ = true;
    // The host and the path are joined as they stand: the address is expected without a trailing "/".
    urlRequest_->setURL(base::format("%@%@", sendingRequestHostURL(), specializedRequestURLPath()));
    // Stays none without parameters or when they cannot be written as JSON; the length is then 0.
    std::optional<std::string> body;
    if (requestParameters_) body = QRNJSONHandler::createJSONStringFromObject(*requestParameters_);
    urlRequest_->setHTTPMethod("POST");
    urlRequest_->setValue(base::format("%ld", static_cast<long>(body ? body->size() : 0)), "Content-length");
    urlRequest_->setValue(std::string("application/json"), "Content-type");
    urlRequest_->setHTTPBody(std::move(body));
    urlRequest_->setBodyCarriesCredential(true);  // the application's and the session's keys
    refuseUnlessConfidential();
}

QRNMAPIRequest::QRNMAPIRequest(Multipart, const std::string& data, const std::optional<std::string>& multiPartName,
                               const std::string& destinationURL) {
    expectsJSONAnswer_ = false;
    urlRequest_->setURL(destinationURL);
    urlRequest_->setHTTPMethod("POST");
    // The header and the body must carry the same boundary, or the receiver cannot find the part.
    const std::string boundary = base::format("QRNHTTPPostBoundary%f", base::Clock::wallNow());
    urlRequest_->setValue(base::format("multipart/form-data; boundary=%@", boundary), "Content-Type");
    std::string body =
        base::multipartFormBody(boundary, multiPartName.value_or("screenshot"), "anImage.jpg", "image/png", data);
    urlRequest_->setValue(base::format("%ld", static_cast<long>(body.size())), "Content-Length");
    urlRequest_->setHTTPBody(std::move(body));
}

void QRNMAPIRequest::buildPlainRequest(const std::string& url) {
    expectsJSONAnswer_ = false;
    // Replaces the whole request object, so a subclass must add its headers after this call.
    urlRequest_ = std::make_shared<base::URLRequest>(url);
}

bool QRNMAPIRequest::heldBackByRetryClock() const {
    // A request without a clock is not held back, nor is the probe, which has to get through while
    // the clock stops the others.
    return retryClock && !probesRetryClock && !retryClock->wouldAllowRequest();
}

void QRNMAPIRequest::notifyObserversAboutReceivedResponse(const std::shared_ptr<QRNMAPIResponse>& response) {
    if (auto receiver = delegate()) receiver->receivedResponse(response, sharedAs<QRNMAPIRequest>());
}

std::string QRNMAPIRequest::description() const {
    return base::format("<%@: %p> %@", className(), static_cast<const void*>(this), urlRequest_);
}

}  // namespace qrn
