#pragma once
// The tutorial's welcome page: the message's page in a masked web view. While the tester swipes
// away from it or back, it turns the tutorial's close button from white to black and back.

#include "Norvella/Model/Session/QRNWelcomeMessage.h"
#include "Norvella/UI/Presentation/QRNBaseViewController.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialTransitioning.h"
#include "Norvella/UI/Reporting/WelcomeMessage/QRNRichWelcomeMessageViewDelegate.h"
#include "Norvella/UI/Reporting/WelcomeMessage/QRNWelcomeMessageView.h"

#include <functional>
#include <memory>

namespace qrn {

class QRNWelcomeMessageViewController : public QRNBaseViewController, public QRNTutorialPageTransitioning {
public:
    static di::Requirements injectionRequires() {
        using C = QRNWelcomeMessageViewController;
        return di::Requirements::inherit<QRNBaseViewController>(
            {di::property("welcomeMessage", &C::welcomeMessage),
             di::property("richWelcomeMessageDelegate", &C::richWelcomeMessageDelegate)});
    }

    // Loads the message's address when it is https; any other is not shown.
    void loadView() override;
    std::shared_ptr<QRNWelcomeMessageView> messageView();
    // Handed to the delegate; the page keeps no copy.
    void setCallback(std::function<void(const base::ErrorPtr& error)> callback);

    void prepareForTransitionWithType(std::int32_t, QRNTutorialPageTransitionContext&) override {}
    void transitionInProgress(double progress, std::int32_t type, QRNTutorialPageTransitionContext& context) override;
    void transitionFinishedWithType(std::int32_t, QRNTutorialPageTransitionContext&) override {}
    void transitionCancelledWithType(std::int32_t, QRNTutorialPageTransitionContext&) override {}
    // White over this page, black one page away.
    static gfx::Color closeButtonColorForProgress(double progress, std::int32_t type);

    std::shared_ptr<QRNWelcomeMessage> welcomeMessage;
    std::shared_ptr<QRNRichWelcomeMessageViewDelegate> richWelcomeMessageDelegate;
};

}  // namespace qrn
