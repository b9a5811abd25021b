#pragma once
// Market mode's feedback: the simple feedback form in the SDK window, and the typed text logged
// as a FEEDBACK issue of the live session.

#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Services/Screens/QRNFeedbackHandling.h"
#include "Norvella/UI/Presentation/QRNWindowManager.h"
#include "Platform/Components/Injection/Injector.h"

#include <memory>

namespace qrn {

class QRNFeedbackHandler : public base::Object, public QRNFeedbackHandling {
public:
    static di::Requirements injectionRequires() {
        return {di::property("factory", &QRNFeedbackHandler::factory),
                di::property("currentSession", &QRNFeedbackHandler::currentSession),
                di::property("windowManager", &QRNFeedbackHandler::windowManager)};
    }

    // Shows the form unless an SDK window is already on screen; a missing title or placeholder
    // takes the strings-table default (an empty one is kept). Always true.
    bool showFeedbackComposerWithTitle(const std::optional<std::string>& title,
                                       const std::optional<std::string>& placeholder) override;
    // The length limits belong to the form, not here.
    void sendFeedback(const std::optional<std::string>& text) override;

    std::shared_ptr<di::ObjectFactory> factory;
    std::shared_ptr<QRNCurrentSession> currentSession;
    std::shared_ptr<QRNWindowManager> windowManager;
};

}  // namespace qrn
