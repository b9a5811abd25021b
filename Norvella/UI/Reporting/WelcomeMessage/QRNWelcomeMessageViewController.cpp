/*
 * Shows the welcome message in a masked web view and tints the tutorial's close button as the page
 * slides. The delegate is wired before the address is requested, so it can judge that first load
 * and report its end. During a swipe, progress arrives with a context, through which the page
 * finds the tutorial and its button.
 */
#include "Norvella/UI/Reporting/WelcomeMessage/QRNWelcomeMessageViewController.h"

#include "Norvella/UI/Reporting/Tutorial/QRNTutorialViewController.h"
#include "Platform/UIKit/Screen.h"

namespace qrn {

void QRNWelcomeMessageViewController::loadView() {
    auto view = QRNWelcomeMessageView::make(ui::Screen::mainScreen()->applicationFrame());
    if (!richWelcomeMessageDelegate) richWelcomeMessageDelegate = std::make_shared<QRNRichWelcomeMessageViewDelegate>();
    // A delegate that already has a message keeps it; one with none would refuse the message's own
    // address.
    if (!richWelcomeMessageDelegate->welcomeMessage) richWelcomeMessageDelegate->welcomeMessage = welcomeMessage;
    view->richMessageView()->setDelegate(richWelcomeMessageDelegate);
    setView(view);
    auto url = welcomeMessage ? welcomeMessage->presentableURL() : std::nullopt;
    if (url) view->loadWelcomeMessageWithURL(*url);
}

std::shared_ptr<QRNWelcomeMessageView> QRNWelcomeMessageViewController::messageView() {
    return std::dynamic_pointer_cast<QRNWelcomeMessageView>(view());
}

void QRNWelcomeMessageViewController::setCallback(std::function<void(const base::ErrorPtr& error)> callback) {
    // The callback may be set before the view loads, since loadView keeps a delegate made here.
    if (!richWelcomeMessageDelegate) richWelcomeMessageDelegate = std::make_shared<QRNRichWelcomeMessageViewDelegate>();
    richWelcomeMessageDelegate->loadFinishedWithError = std::move(callback);
}

void QRNWelcomeMessageViewController::transitionInProgress(double progress, std::int32_t type,
                                                           QRNTutorialPageTransitionContext& context) {
    auto tutorial = std::dynamic_pointer_cast<QRNTutorialViewController>(context.pageViewController());
    if (tutorial && tutorial->closeButton) tutorial->closeButton->setColor(closeButtonColorForProgress(progress, type));
}

gfx::Color QRNWelcomeMessageViewController::closeButtonColorForProgress(double progress, std::int32_t type) {
    // At progress 0.25 a dismissal gives white 0.75, and any other type gives 0.25, brightening as
    // progress grows.
    return gfx::Color::withWhite(type == QRNTutorialTransitionDismissed ? 1 - progress : progress, 1);
}

}  // namespace qrn
