#pragma once
// What the facade's feedback call asks for: a title and a placeholder for the feedback text.

#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>

namespace qly {

class QLYFeedbackComposer : public base::Object {
public:
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    const std::optional<std::string>& feedbackPlaceholder() const { return feedbackPlaceholder_; }
    void setFeedbackPlaceholder(std::optional<std::string> placeholder) {
        feedbackPlaceholder_ = std::move(placeholder);
    }

private:
    std::optional<std::string> title_;
    std::optional<std::string> feedbackPlaceholder_;
};

}  // namespace qly
