#pragma once
// One answer of the QA service as the older edition reads it: the body, its JSON, the error text
// (none on success) and the request body as sent. Built on the network thread, then only read.
//
// A JSON answer succeeds only with a 2xx status and a JSON object whose "status" is "OK"; a
// server-side "status" text other than "OK" is the error. Anything else (a 5xx, an HTML page, an
// empty or cut-off body, an object without "status") is "INTERNAL_SERVER_ERROR", so the caller
// keeps its data for a retry. A plain download succeeds with 2xx. No answer at all and every 4xx
// give the one connection text.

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
    void setRequestContent(std::optional<std::string> content) { requestContent_ = std::move(content); }

    // "[RESPONSE] error: %@, responseContent: %@, requestContent: %@", session keys masked.
    std::string description() const override;

private:
    QLYMAPIResponse() = default;
    std::optional<std::string> rawData_;
    std::optional<base::Value> responseContent_;
    std::optional<std::string> errorMessage_;
    std::optional<std::string> requestContent_;
};

using QLYMAPIResponsePtr = std::shared_ptr<QLYMAPIResponse>;

}  // namespace qly
