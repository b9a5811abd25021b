/*
 * Reduces the outcome of one exchange to an error message and parsed content, then judges from
 * them whether a repeat makes sense. The constructor's checks run in order and later ones
 * overwrite the message of earlier ones, so their sequence decides the result.
 * isTransientFailure() and requestedWait() work from the stored status, header and message.
 */
#include "Quillory/Shared/Services/Network/QLYMAPIResponse.h"

#include "Platform/Components/RetryClock/RetryClock.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Text.h"
#include "Quillory/Shared/Utility/QLYDebugLog.h"

namespace qly {

QLYMAPIResponse::QLYMAPIResponse(const std::optional<std::string>& data, const base::ErrorPtr&,
                                 const base::HTTPURLResponsePtr& responseHeaders, bool expectsJSON) {
    if (responseHeaders) {
        statusCode_ = responseHeaders->statusCode();
        retryAfter_ = responseHeaders->valueForHTTPHeaderField("Retry-After");
    }
    // Absent data alone marks a connection failure; the error argument is not consulted. rawData_
    // stays unset, which isTransientFailure() relies on.
    if (!data) {
        errorMessage_ = QLYConnectionErrorMessage;
        return;
    }
    rawData_ = *data;
    // With no response headers the status counts as 0, which is not a success, so even a
    // well-formed body ends in an error.
    const long status = responseHeaders ? responseHeaders->statusCode() : 0;
    const bool success = status >= 200 && status <= 299;
    if (expectsJSON) {
        if (base::isValidUTF8(*data)) {
            responseContent_ = base::parseJSON(*data);
            // The masked copy is made only for a line that is printed.
            if (QLYDebugLogEnabled()) QLYLog("%@", QLYMaskedJSONText(*data));
        }
        if (!responseContent_ || !responseContent_->is_object()) {
            errorMessage_ = QLYInternalServerError;
        } else if (auto answerStatus = base::stringFor(*responseContent_, "status"); answerStatus != "OK") {
            // A body of {"status":"DENIED"} gives the error "DENIED", while an object without a
            // status text gives QLYInternalServerError.
            errorMessage_ = answerStatus.value_or(QLYInternalServerError);
        }
        if (!success) errorMessage_ = QLYInternalServerError;
    } else if (!success) {
        errorMessage_ = QLYInternalServerError;
    }
    // This has to come last: a 404 is first marked QLYInternalServerError above and ends as
    // QLYConnectionErrorMessage.
    if (status >= 400 && status <= 499) errorMessage_ = QLYConnectionErrorMessage;
}

std::shared_ptr<QLYMAPIResponse> QLYMAPIResponse::refusedWithErrorMessage(const std::string& errorMessage) {
    std::shared_ptr<QLYMAPIResponse> response(new QLYMAPIResponse());
    response->errorMessage_ = errorMessage;
    // The flag makes isTransientFailure() false whatever the message says, so a local refusal is
    // not taken for a passing fault.
    response->refusedLocally_ = true;
    return response;
}

bool QLYMAPIResponse::isTransientFailure() const {
    if (!errorMessage_ || refusedLocally_) return false;
    if (!rawData_) return true;  // unreachable, reset, timed out
    const retry::Verdict verdict = retry::classify(statusCode_);
    // A 200 answer with an unreadable body counts as transient, but a 200 carrying its own error
    // text, such as "DENIED", does not.
    return verdict == retry::Verdict::Transient ||
           (verdict == retry::Verdict::Success && errorMessage_ == QLYInternalServerError);
}

std::optional<double> QLYMAPIResponse::requestedWait() const {
    // HTTP lets Retry-After hold either seconds or a date, and a date needs the current wall time
    // to become a wait.
    return retry::requestedWait(statusCode_, retryAfter_, base::Clock::wallNow());
}

std::string QLYMAPIResponse::description() const {
    std::optional<std::string> content;
    if (responseContent_) content = base::toJSONString(QLYMaskedForLog(*responseContent_));
    std::optional<std::string> request;
    if (requestContent_) request = QLYMaskedJSONText(*requestContent_);
    return base::format("[RESPONSE] error: %@, responseContent: %@, requestContent: %@", errorMessage_, content,
                        request);
}

}  // namespace qly
