/*
 * Turns a rejection reason into text or an error object, looking at the error first, then the
 * text, then neither.
 */
#include "Platform/Components/Promise/Promise.h"

namespace promise {

Reason::Reason(base::ErrorPtr error) : error_(std::move(error)) {}
Reason::Reason(std::string text) : text_(std::move(text)) {}
Reason::Reason(const char* text) {
    // A null pointer becomes no reason at all, while an empty string still counts as a text.
    if (text) text_ = text;
}

std::string Reason::description() const {
    if (error_) return error_->description();
    if (text_) return *text_;
    return "(null)";
}

std::string Reason::localizedDescription() const {
    if (error_) return error_->localizedDescription();
    if (text_) return *text_;
    // Reached only with neither error nor text, so the error built here carries no description of
    // its own.
    return asError()->localizedDescription();
}

base::ErrorPtr Reason::asError() const {
    if (error_) return error_;
    base::Value info = base::Value::object();
    if (text_) info[base::LocalizedDescriptionKey] = *text_;
    return std::make_shared<base::Error>(ErrorDomain, RejectedWithoutReasonCode, std::move(info));
}

base::dispatch::QueuePtr backgroundQueue() { return base::dispatch::globalQueue(base::dispatch::Priority::Default); }

}  // namespace promise
