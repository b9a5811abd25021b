#pragma once
// The title and placeholder of the simple feedback form, made for one request.

#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>

namespace qrn {

class QRNFeedbackComposer : public base::Object {
public:
    std::optional<std::string> title;
    std::optional<std::string> feedbackPlaceholder;
};

}  // namespace qrn
