#include "Norvella/UI/Reporting/QRNUIHandler.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Utility/QRNConsoleLog.h"
#include "Platform/Services/SystemSound.h"

namespace qrn {

void QRNUIHandler::showReportProblemScreen() {
    QRNDebugLog("%@", QRNLocalizedString("Show report problem handling!"));
    showReportProblemScreenWithComposers(nullptr, nullptr);
}

void QRNUIHandler::showReportFeedbackScreen() {
    QRNDebugLog("%@", QRNLocalizedString("Show report feedback handling!"));
    showReportProblemScreenWithComposers(disabledComposer(), nullptr);
}

void QRNUIHandler::showReportBugScreen() {
    QRNDebugLog("%@", QRNLocalizedString("Show report bug handling!"));
    showReportProblemScreenWithComposers(nullptr, disabledComposer());
}

std::shared_ptr<QRNIssueComposer> QRNUIHandler::disabledComposer() const {
    auto composer = factory ? factory->getObject<QRNDisabledIssueComposer>() : nullptr;
    return composer ? composer : std::make_shared<QRNDisabledIssueComposer>();
}

void QRNUIHandler::showReportProblemScreenWithComposers(std::shared_ptr<QRNIssueComposer> bug,
                                                        std::shared_ptr<QRNIssueComposer> feedback) {
    if (windowManager && windowManager->isWindowDisplayed()) return;
    const auto& shownBug = bug ? bug : bugComposer;
    const auto& shownFeedback = feedback ? feedback : feedbackComposer;
    const bool bugOn = shownBug && shownBug->isEnabled();
    const bool feedbackOn = shownFeedback && shownFeedback->isEnabled();
    if (!bugOn && !feedbackOn) {
        QRNDebugLog("%@", QRNLocalizedString("The report kind is switched off; nothing is shown"));
        return;
    }

    gfx::ImagePtr screenshot = screenshotTaker ? screenshotTaker->screenshotForCurrentSettings() : nullptr;
    auto container = factory ? factory->getObject<QRNReportControllerContainer>() : nullptr;
    if (!container) container = std::make_shared<QRNReportControllerContainer>(bugComposer, feedbackComposer, nullptr);
    if (bug) container->bugIssueComposer = bug;
    if (feedback) container->feedbackIssueComposer = feedback;
    container->screenShotImage = screenshot;
    container->delegate = weakAs<QRNReportControllerContainerDelegate>();
    vibrate();
    if (windowManager) windowManager->showControllerWithFlashAnimation(container);
}

bool QRNUIHandler::shouldShowTutorial() const {
    if (!settings || !settings->betaEnabled()) return false;
    if (!welcomeMessageHandler || !welcomeMessageHandler->shouldPresentMessage(welcomeMessage_)) return false;
    return !(windowManager && windowManager->isWindowDisplayed());
}

void QRNUIHandler::showTutorialIfNecessary() {
    if (!shouldShowTutorial()) return;
    gfx::ImagePtr screenshot = screenshotTaker ? screenshotTaker->screenshotForCurrentSettings() : nullptr;
    auto tutorial = factory ? factory->getObject<QRNTutorialViewController>() : nullptr;
    if (!tutorial) return;
    tutorial->screenshot = screenshot;
    tutorial->tutorialDelegate = weakAs<QRNTutorialViewControllerDelegate>();
    if (windowManager) windowManager->showControllerWithJumpInAnimation(tutorial);
    welcomeMessageHandler->markWelcomeMessageAsPresented(welcomeMessage_);
}

void QRNUIHandler::tutorialViewControllerDismissed(const ui::ViewControllerPtr&) {
    if (windowManager) windowManager->dismissWindowWithMoveOut();
}

void QRNUIHandler::vibrate() { sys::playSystemSound(sys::SystemSoundIDVibrate); }

void QRNUIHandler::reportControllerContainerDismissWithCancel(QRNReportControllerContainer&) {
    if (windowManager) windowManager->dismissWindow();
}

void QRNUIHandler::reportControllerContainerDismissWithSuccess(QRNReportControllerContainer&) {
    if (windowManager) windowManager->dismissWindowWithMoveOut();
}

}  // namespace qrn
