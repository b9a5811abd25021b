/*
 * Opens the feedback form and turns the text typed there into an issue. The form gets this handler
 * as its sender, so the text comes back through sendFeedback, which wraps it and logs it into the
 * current session. Both ways work with any injected part absent: screens are then made plainly,
 * and showing or logging is left out.
 */
#include "Norvella/UI/Reporting/QRNFeedbackHandler.h"

#include "Norvella/Model/QRNFeedbackComposer.h"
#include "Norvella/Model/QRNIssue.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Reporting/SimpleFeedback/QRNFeedbackViewController.h"
#include "Norvella/Utility/QRNConsoleLog.h"

namespace qrn {

namespace {
// Falls back to a default-made object when there is no factory or it has none to give; such an
// object has had nothing injected.
template <typename T>
std::shared_ptr<T> make(const std::shared_ptr<di::ObjectFactory>& factory) {
    auto object = factory ? factory->getObject<T>() : nullptr;
    return object ? object : std::make_shared<T>();
}
}  // namespace

bool QRNFeedbackHandler::showFeedbackComposerWithTitle(const std::optional<std::string>& title,
                                                       const std::optional<std::string>& placeholder) {
    QRNDebugLog("%@", QRNLocalizedString("Show feedback!"));
    if (windowManager && windowManager->isWindowDisplayed()) return true;

    auto composer = make<QRNFeedbackComposer>(factory);
    composer->title = title ? *title : QRNLocalizedString("Feedback");
    composer->feedbackPlaceholder = placeholder ? *placeholder : QRNLocalizedString("Write your feedback here");
    QRNDebugLog("%@", QRNLocalizedString("Showing feedback screen"));

    auto controller = make<QRNFeedbackViewController>(factory);
    // Fills the gap for a controller that came without a window manager; one that was injected
    // stays.
    if (!controller->windowManager) controller->windowManager = windowManager;
    // Weak, so an open form does not keep the handler alive.
    controller->feedbackSender = weakAs<QRNFeedbackHandler>();
    controller->setFeedbackTitle(composer->title);
    controller->setFeedbackPlaceholder(composer->feedbackPlaceholder);
    if (windowManager) windowManager->showControllerWithJumpInAnimation(controller);
    return true;
}

void QRNFeedbackHandler::sendFeedback(const std::optional<std::string>& text) {
    auto issue = std::make_shared<QRNIssue>(nullptr, text, QRNIssueTypeFeedback, QRNIssue::Attachments{});
    if (currentSession) currentSession->logObject(std::move(issue));
}

}  // namespace qrn
