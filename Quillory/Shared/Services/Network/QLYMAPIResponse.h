#pragma once
// One answer of the QA service as the older edition reads it: the body, its JSON, the error text
// (none on success) and the request body as sent. Built on the network thread, then only read.
//
// A JSON answer succeeds only with a 2xx status and a JSON object whose "status" is "OK"; a
// server-side "status" text other than "OK" is the error. Anything else (a 5xx, an HTML page, an
// empty or cut-off body, an object without "status") is "INTERNAL_SERVER_ERROR", so the caller
// keeps its data for a retry. A plain download succeeds with 2xx. No answer at all and every 4xx
// give the one connection text.
//
// A failure is transient when nothing came back (unreachable, reset, timed out), or the status is
// a 5xx, 408 or 429, or a 2xx whose body is no answer or says "INTERNAL_SERVER_ERROR": such a
// request may succeed later. Any other refusal (another 4xx, a status text of the service's own)
// stays the same however often it is sent.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/URLResponse.h"
#include "Platform/Foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace qly {

inline constexpr const char* QLYConnectionErrorMessage =
    "Quillory SDK was unable to contact the server, please make sure that the hostname of the Quillory Server is "
    "valid.";
inline constexpr const char* QLYInternalServerError = "INTERNAL_SERVER_ERROR";

class QLYMAPIResponse : public base::Object {
public:
    // initWithRawResponse:error:responseHeaders: — `data` is none when the exchange failed.
    QLYMAPIResponse(const std::optional<std::string>& data, const base::ErrorPtr& error,
                    const base::HTTPURLResponsePtr& responseHeaders, bool expectsJSON = true);
    // The answer to a request that was not sent.
    static std::shared_ptr<QLYMAPIResponse> refusedWithErrorMessage(const std::string& errorMessage);

    bool responseSuccessFull() const { return !errorMessage_; }
    const std::optional<std::string>& rawData() const { return rawData_; }
    const std::optional<base::Value>& responseContent() const { return responseContent_; }
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }
    const std::optional<std::string>& requestContent() const { return requestContent_; }
    // The HTTP status; 0 when nothing came back.
    long statusCode() const { return statusCode_; }
    // The answer's Retry-After field as sent (seconds or an HTTP date); none without.
    const std::optional<std::string>& retryAfter() const { return retryAfter_; }
    bool isTransientFailure() const;
    // The wait a 429 or 503 asked for with Retry-After, in seconds from now.
    std::optional<double> requestedWait() const;
    void setRequestContent(std::optional<std::string> content) { requestContent_ = std::move(content); }

    // "[RESPONSE] error: %@, responseContent: %@, requestContent: %@", session keys masked.
    std::string description() const override;

private:
    QLYMAPIResponse() = default;
    std::optional<std::string> rawData_;
    std::optional<base::Value> responseContent_;
    std::optional<std::string> errorMessage_;
    std::optional<std::string> requestContent_;
    long statusCode_ = 0;
    std::optional<std::string> retryAfter_;
    // Answered without an exchange (a request that must not leave the device).
    bool refusedLocally_ = false;
};

using QLYMAPIResponsePtr = std::shared_ptr<QLYMAPIResponse>;

}  // namespace qly
