/*
 * Reduces the outcome of an exchange to one optional error name, where none means success, and
 * keeps the status, bytes and parsed JSON beside it. The constructor interprets real exchanges;
 * two factories make answers for requests that were not sent. The retry verdict is worked out
 * later from these stored fields, so which of them stay empty matters as much as their values.
 */
#include "Norvella/Services/Network/QRNMAPIResponse.h"

#include "Norvella/Services/Network/QRNErrorNames.h"
#include "Norvella/Services/Network/QRNNetworkLogText.h"
#include "Norvella/Utility/QRNConsoleLog.h"
#include "Norvella/Utility/QRNJSONHandler.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/URLError.h"

namespace qrn {

// The checks run from weak to strong and later ones overwrite earlier names. A 404 with
// {"status":"X"} is first "X", then QRNErrorInternalServerError, and ends as QRNErrorBadAddress.
QRNMAPIResponse::QRNMAPIResponse(const std::optional<std::string>& data, const base::ErrorPtr& error,
                                 const base::HTTPURLResponsePtr& responseHeaders, bool expectsJSON)
    : connectionError_(error) {
    httpStatusCode_ = responseHeaders ? responseHeaders->statusCode() : 0;
    if (responseHeaders) retryAfter_ = responseHeaders->valueForHTTPHeaderField("Retry-After");
    // rawData_ stays none on this path, which is how retryVerdict() recognises an exchange without
    // an answer.
    if (!data) {
        const bool offline =
            error && error->domain() == base::URLErrorDomain && error->code() == base::URLErrorNotConnectedToInternet;
        errorMessage_ = offline ? QRNErrorNoConnection : QRNErrorBadAddress;
        return;
    }
    rawData_ = *data;
    const bool success = httpStatusCode_ >= 200 && httpStatusCode_ <= 299;
    if (expectsJSON) {
        const bool text = QRNIsUTF8(*data);
        // The masked copy is made only for a line that is printed.
        if (text && QRNConsoleLogEnabled()) QRNDebugLog("%@", QRNBodyTextForLog(*data));
        std::optional<base::Value> parsed;
        if (text) parsed = QRNJSONHandler::createJSONObjectWithData(*data);
        // Kept even when the answer counts as failed or is not an object, so check for success
        // before relying on its shape.
        responseContent_ = parsed;
        if (!parsed || !parsed->is_object()) {
            errorMessage_ = QRNErrorInternalServerError;  // an HTML error page or a cut-off body is no success
        } else if (auto status = base::stringFor(*parsed, "status"); status && *status != "OK") {
            errorMessage_ = *status;  // a "status" that is not a text counts as absent
        }
        if (!success) errorMessage_ = QRNErrorInternalServerError;
    } else if (!success) {
        errorMessage_ = QRNErrorInternalServerError;
    }
    if (httpStatusCode_ >= 400 && httpStatusCode_ <= 499) errorMessage_ = QRNErrorBadAddress;
}

std::shared_ptr<QRNMAPIResponse> QRNMAPIResponse::refusedWithErrorMessage(const std::string& errorMessage) {
    // The default constructor is private, out of reach of std::make_shared. Status 0, no bytes and
    // no connection error make the verdict a refusal.
    std::shared_ptr<QRNMAPIResponse> response(new QRNMAPIResponse());
    response->errorMessage_ = errorMessage;
    return response;
}

std::shared_ptr<QRNMAPIResponse> QRNMAPIResponse::heldBack() {
    // The verdict is a refusal here too; only wasHeldBack() and the error name set it apart.
    auto response = refusedWithErrorMessage(QRNErrorRetryLater);
    response->heldBack_ = true;
    return response;
}

retry::Verdict QRNMAPIResponse::retryVerdict() const {
    if (responseSuccessFull()) return retry::Verdict::Success;
    if (!rawData_) return connectionError_ ? retry::Verdict::Transient : retry::Verdict::Refusal;
    // The status is asked before the error name: a 408 is named QRNErrorBadAddress, yet counts as
    // passing. Only when the status itself is fine does the name decide, so a 200 with status "X"
    // is a refusal and a 200 with an HTML page is transient.
    const auto byStatus = retry::classify(httpStatusCode_);
    if (byStatus != retry::Verdict::Success) return byStatus;
    return errorMessage_ == QRNErrorInternalServerError ? retry::Verdict::Transient : retry::Verdict::Refusal;
}

std::optional<double> QRNMAPIResponse::requestedWait() const {
    // Retry-After may be a date instead of a number of seconds, so the current wall time is needed
    // to turn it into a wait.
    return retry::requestedWait(httpStatusCode_, retryAfter_, base::Clock::wallNow());
}

std::string QRNMAPIResponse::description() const {
    std::optional<std::string> content;
    if (responseContent_) content = base::toJSONString(QRNMaskedForLog(*responseContent_));
    std::optional<std::string> request;
    if (requestContent_) request = QRNBodyTextForLog(*requestContent_);
    return base::format("[RESPONSE] error: %@, responseContent: %@, requestContent: %@", errorMessage_, content,
                        request);
}

}  // namespace qrn
