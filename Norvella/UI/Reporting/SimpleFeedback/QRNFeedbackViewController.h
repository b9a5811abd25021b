#pragma once
// The simple feedback form of market mode. Its view, the length check and the send come with the
// report screens' work; the feedback handler sets its title and placeholder and shows it.

#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>

namespace qrn {

class QRNFeedbackViewController : public base::Object {
public:
    const std::optional<std::string>& feedbackTitle() const { return feedbackTitle_; }
    void setFeedbackTitle(std::optional<std::string> title) { feedbackTitle_ = std::move(title); }
    const std::optional<std::string>& feedbackPlaceholder() const { return feedbackPlaceholder_; }
    void setFeedbackPlaceholder(std::optional<std::string> placeholder) { feedbackPlaceholder_ = std::move(placeholder); }

private:
    std::optional<std::string> feedbackTitle_;
    std::optional<std::string> feedbackPlaceholder_;
};

}  // namespace qrn
