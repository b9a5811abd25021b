#pragma once
// The facade's feedback calls: the default module binds the silent handler (so QA mode too); only
// market mode binds QRNFeedbackHandler, which shows the simple feedback form.

#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>

namespace qrn {

class QRNFeedbackHandling {
public:
    virtual ~QRNFeedbackHandling() = default;
    // True when the request was handled (shown or deliberately not).
    virtual bool showFeedbackComposerWithTitle(const std::optional<std::string>& title,
                                               const std::optional<std::string>& placeholder) = 0;
    virtual void sendFeedback(const std::optional<std::string>& text) = 0;
};

class QRNSilentFeedbackHandler : public base::Object, public QRNFeedbackHandling {
public:
    bool showFeedbackComposerWithTitle(const std::optional<std::string>&, const std::optional<std::string>&) override {
        return true;
    }
    void sendFeedback(const std::optional<std::string>&) override {}
};

}  // namespace qrn
