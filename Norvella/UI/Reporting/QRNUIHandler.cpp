/*
 * Puts the SDK's screens up on request: the report window, the tutorial and the login forms, and
 * in the derived handler the test cycle lists. A request checks what it needs, gets its
 * controller, gives it this handler or the handler's own delegate to answer to, and passes it to
 * the window manager. The screens' callbacks come back here to close the window. The two injected
 * composers are shared state: the report window works with them, and choosing a test cycle writes
 * to them.
 */
#include "Norvella/UI/Reporting/QRNUIHandler.h"

#include "Norvella/Model/Session/QRNUserDataModel.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Screens/QRNLoginViewControllerDelegate.h"
#include "Norvella/Services/Storage/QRNFileManagerService+QRNFileManagerServiceLoginSavingExtension.h"
#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Norvella/UI/Presentation/CredentialsLogin/QRNCredentialsLoginViewController.h"
#include "Norvella/UI/Presentation/QRNLoginScreens.h"
#include "Norvella/UI/Presentation/QRNWindowManager.h"
#include "Norvella/UI/Presentation/QuickLogin/QRNQuickLoginViewController.h"
#include "Norvella/UI/Presentation/TestCycles/QRNTestCyclesViewController.h"
#include "Norvella/UI/Reporting/QRNIssueComposer.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialViewController.h"
#include "Norvella/UI/Reporting/WelcomeMessage/QRNWelcomeMessageHandler.h"
#include "Norvella/Utility/QRNConsoleLog.h"
#include "Norvella/UI/Presentation/Screenshots/QRNTakeScreenshotUtil.h"
#include "Platform/Services/SystemSound.h"

namespace qrn {

di::Requirements QRNUIHandler::injectionRequires() {
    using H = QRNUIHandler;
    // The two composers name the class to ask the injector for, since the kind decides the issue
    // type and the screenshot limit.
    return {di::property("factory", &H::factory),
            di::property("screenshotTaker", &H::screenshotTaker),
            di::property("windowManager", &H::windowManager),
            di::property("fileManagerService", &H::fileManagerService),
            di::property<QRNBugIssueComposer>("bugComposer", &H::bugComposer),
            di::property<QRNFeedbackIssueComposer>("feedbackComposer", &H::feedbackComposer),
            di::property("settings", &H::settings),
            di::property("welcomeMessageHandler", &H::welcomeMessageHandler)};
}

// The report window with the injected composers.

void QRNUIHandler::showReportProblemScreen() {
    QRNDebugLog("%@", QRNLocalizedString("Show report problem handling!"));
    // Null stands for the injected composer of that kind, so both kinds are offered as far as they
    // are switched on.
    showReportProblemScreenWithComposers(nullptr, nullptr);
}

void QRNUIHandler::showReportFeedbackScreen() {
    QRNDebugLog("%@", QRNLocalizedString("Show report feedback handling!"));
    // The disabled composer takes the bug composer's place and leaves feedback as the one kind
    // that can be on.
    showReportProblemScreenWithComposers(disabledComposer(), nullptr);
}

void QRNUIHandler::showReportBugScreen() {
    QRNDebugLog("%@", QRNLocalizedString("Show report bug handling!"));
    showReportProblemScreenWithComposers(nullptr, disabledComposer());
}

// A plainly made one will do where the factory gives none, because its isEnabled is a fixed false
// and needs nothing injected.
std::shared_ptr<QRNIssueComposer> QRNUIHandler::disabledComposer() const {
    auto composer = factory ? factory->getObject<QRNDisabledIssueComposer>() : nullptr;
    return composer ? composer : std::make_shared<QRNDisabledIssueComposer>();
}

// A null argument means the injected composer. For showReportBugScreen, bug is null and feedback
// is disabled: feedbackOn is false, and the window opens just when the injected bug composer is
// enabled. One enabled kind is enough; with both off, nothing is captured or shown.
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

    // Taken before the container is shown, so that the report window does not cover the app in its
    // own screenshot.
    gfx::ImagePtr screenshot = screenshotTaker ? screenshotTaker->screenshotForCurrentSettings() : nullptr;
    auto container = factory ? factory->getObject<QRNReportControllerContainer>() : nullptr;
    if (!container) container = std::make_shared<QRNReportControllerContainer>(bugComposer, feedbackComposer, nullptr);
    // Only a composer that was passed in replaces the container's; a null one leaves what the
    // factory or the constructor put there.
    if (bug) container->bugIssueComposer = bug;
    if (feedback) container->feedbackIssueComposer = feedback;
    container->screenShotImage = screenshot;
    // Set before the window is shown, so that its dismissal finds this handler and closes the
    // window. Weak, so the container does not keep the handler alive.
    container->delegate = weakAs<QRNReportControllerContainerDelegate>();
    vibrate();
    if (windowManager) windowManager->showControllerWithFlashAnimation(container);
}

// Needs beta mode, a welcome message still to be presented and no SDK window on screen. Missing
// settings or a missing message handler count as no, a missing window manager as no window.
bool QRNUIHandler::shouldShowTutorial() const {
    if (!settings || !settings->betaEnabled()) return false;
    if (!welcomeMessageHandler || !welcomeMessageHandler->shouldPresentMessage(welcomeMessage_)) return false;
    return !(windowManager && windowManager->isWindowDisplayed());
}

void QRNUIHandler::showTutorialIfNecessary() {
    if (!shouldShowTutorial()) return;
    gfx::ImagePtr screenshot = screenshotTaker ? screenshotTaker->screenshotForCurrentSettings() : nullptr;
    auto tutorial = factory ? factory->getObject<QRNTutorialViewController>() : nullptr;
    // Leaves before the message is marked, so a later call can try again.
    if (!tutorial) return;
    tutorial->screenshot = screenshot;
    tutorial->tutorialDelegate = weakAs<QRNTutorialViewControllerDelegate>();
    if (windowManager) windowManager->showControllerWithJumpInAnimation(tutorial);
    // No null check is needed: shouldShowTutorial answered true, which it does only with a message
    // handler.
    welcomeMessageHandler->markWelcomeMessageAsPresented(welcomeMessage_);
}

void QRNUIHandler::tutorialViewControllerDismissed(const ui::ViewControllerPtr&) {
    if (windowManager) windowManager->dismissWindowWithMoveOut();
}

// Null when no login was saved; both login screens are passed that null as it is.
std::shared_ptr<QRNLoginDescriptor> QRNUIHandler::storedLoginDescriptor() const {
    if (!fileManagerService || !loginDescriptorAvailable(*fileManagerService)) return nullptr;
    return unarchiveLoginDescriptor(*fileManagerService);
}

// Empty when there is no delegate or when it does not also take login callbacks.
std::weak_ptr<QRNLoginViewControllerDelegate> QRNUIHandler::loginDelegate() const {
    return std::dynamic_pointer_cast<QRNLoginViewControllerDelegate>(delegate());
}

void QRNUIHandler::showLoginScreen() {
    if (!factory || !windowManager) return;
    // A form on screen holds what the tester typed: the next try is made in it.
    if (windowManager->isWindowDisplayed() &&
        windowManager->isRootViewControllerKindOfClass<QRNCredentialsLoginViewController>())
        return;
    // Reached with another SDK window on screen too, such as the quick login list; only an open
    // credentials form stops the request.
    QRNShowCredentialsLoginScreen(*factory, *windowManager, storedLoginDescriptor(), endpointProvider_,
                                  loginDelegate());
}

void QRNUIHandler::showLoginTableViewWithUsers(const std::vector<std::shared_ptr<QRNUserDataModel>>& users) {
    if (!factory || !windowManager) return;
    QRNShowQuickLoginScreen(*factory, *windowManager, users, storedLoginDescriptor(), loginDelegate());
}

void QRNUIHandler::vibrate() { sys::playSystemSound(sys::SystemSoundIDVibrate); }

void QRNUIHandler::reportControllerContainerDismissWithCancel(QRNReportControllerContainer&) {
    if (windowManager) windowManager->dismissWindow();
}

void QRNUIHandler::reportControllerContainerDismissWithSuccess(QRNReportControllerContainer&) {
    if (windowManager) windowManager->dismissWindowWithMoveOut();
}

void QRNRovikUIHandler::showTestCyclesScreen(const std::vector<std::shared_ptr<QRNTestCycle>>& testCycles) {
    if (!factory || !windowManager) return;
    QRNShowTestCyclesScreen(*factory, *windowManager, testCycles, sharedAs<QRNTestCyclesViewControllerDelegate>());
}

void QRNRovikUIHandler::showOfflineTestCycleScreen() {
    if (!factory || !windowManager) return;
    QRNShowOfflineTestCycleScreen(*factory, *windowManager, weakAs<QRNOfflineTestCycleViewControllerDelegate>());
}

// The composers learn of the cycle before the delegate does, so whatever the delegate starts finds
// them up to date. The window is closed last.
void QRNRovikUIHandler::testCyclesViewControllerDidSelectTestCycle(QRNTestCyclesViewController&,
                                                                   const std::shared_ptr<QRNTestCycle>& testCycle) {
    // The report window names the cycle the tester works in.
    if (bugComposer) bugComposer->setSelectedTestCycle(testCycle);
    if (feedbackComposer) feedbackComposer->setSelectedTestCycle(testCycle);
    if (auto target = delegate()) target->testCycleSelected(testCycle);
    if (windowManager) windowManager->dismissWindowWithMoveOut();
}

// Only the delegate hears of this choice; the composers keep the cycle they hold.
void QRNRovikUIHandler::offlineTestCycleViewControllerDidSelectTestCycle(
    QRNOfflineTestCycleViewController&, const std::shared_ptr<QRNTestCycle>& testCycle) {
    if (auto target = delegate()) target->testCycleSelected(testCycle);
    if (windowManager) windowManager->dismissWindowWithMoveOut();
}

// Closes the window without a word to the delegate, as no cycle was chosen.
void QRNRovikUIHandler::offlineTestCycleViewControllerDidCancel(QRNOfflineTestCycleViewController&) {
    if (windowManager) windowManager->dismissWindow();
}

}  // namespace qrn
