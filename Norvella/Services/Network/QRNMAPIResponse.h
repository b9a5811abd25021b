#pragma once
// One interpreted answer of the QA service: the parsed JSON, the error name (none on success), the
// request body as sent and the raw answer bytes. Built on the network thread, then only read.
//
// An answer to a JSON request succeeds only with an HTTP status of 2xx and a body that is a JSON
// object, whose "status" (when it is a text) is "OK" or else the error name. 4xx is "BAD_ADDRESS";
// any other status and any body that is not a JSON object is "INTERNAL_SERVER_ERROR", so that the
// caller keeps its data and tries again. An answer of plain bytes (photos, uploads) succeeds with
// 2xx. A failed exchange is "NO_CONNECTION" when the device is offline, else "BAD_ADDRESS".

#include "Platform/Components/RetryClock/RetryClock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/URLResponse.h"
#include "Platform/Foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNMAPIResponse : public base::Object {
public:
    // initWithRawResponse:error:responseHeaders: — `data` is none when the exchange failed.
    QRNMAPIResponse(const std::optional<std::string>& data, const base::ErrorPtr& error,
                    const base::HTTPURLResponsePtr& responseHeaders, bool expectsJSON = true);
    // An answer made on the device for a request that was not sent.
    static std::shared_ptr<QRNMAPIResponse> refusedWithErrorMessage(const std::string& errorMessage);
    // The answer to a request its retry clock held back ("RETRY_LATER"): nothing was sent.
    static std::shared_ptr<QRNMAPIResponse> heldBack();
    bool wasHeldBack() const { return heldBack_; }

    bool responseSuccessFull() const { return !errorMessage_; }
    // The parsed answer (a JSON object whenever the answer succeeded as JSON).
    const std::optional<base::Value>& responseContent() const { return responseContent_; }
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }
    const std::optional<std::string>& requestContent() const { return requestContent_; }
    void setRequestContent(std::optional<std::string> content) { requestContent_ = std::move(content); }
    const std::optional<std::string>& rawData() const { return rawData_; }
    // The HTTP status (0 without an answer) and the platform error of a failed exchange, for
    // callers that tell transient failures apart.
    long httpStatusCode() const { return httpStatusCode_; }
    const base::ErrorPtr& connectionError() const { return connectionError_; }
    // What the answer means for the store's retry clock: no answer, a 5xx, 408 or 429, or a 2xx
    // naming "INTERNAL_SERVER_ERROR" (or not JSON) is a passing failure; any other failure, and a
    // request refused on the device, is a refusal.
    retry::Verdict retryVerdict() const;
    // The wait a 429 or 503 asked for with Retry-After, in seconds from now.
    std::optional<double> requestedWait() const;

    // "[RESPONSE] error: %@, responseContent: %@, requestContent: %@", session keys masked.
    std::string description() const override;

private:
    QRNMAPIResponse() = default;
    std::optional<base::Value> responseContent_;
    std::optional<std::string> errorMessage_;
    std::optional<std::string> requestContent_;
    std::optional<std::string> rawData_;
    long httpStatusCode_ = 0;
    std::optional<std::string> retryAfter_;
    bool heldBack_ = false;
    base::ErrorPtr connectionError_;
};

using QRNMAPIResponsePtr = std::shared_ptr<QRNMAPIResponse>;

}  // namespace qrn
