/*
 * Puts one child screen at a time on a full-screen root view. The first child is picked from the
 * state of the two composers as soon as the view loads, and later ones from the chooser's
 * callbacks; both ways go through the same display methods and end in one swapping routine. A
 * report screen is shown only for an enabled composer, which is then marked active, and that flag
 * decides the first screen the next time. The container does not close itself: endings of the
 * child screens are passed on to its delegate.
 */
#include "Norvella/UI/Reporting/ReportContainer/QRNReportControllerContainer.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Presentation/QRNSmallWindowViewController.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNGiveFeedbackViewController.h"
#include "Norvella/UI/Reporting/QRNIssueComposer.h"
#include "Norvella/UI/Reporting/ReportContainer/QRNReportTypeChooserViewController.h"
#include "Norvella/UI/Reporting/ReportIssue/QRNReportIssueViewController.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialViewController.h"
#include "Norvella/Utility/Categories/UIViewController+QRNAdditions.h"
#include "Platform/Services/Device.h"
#include "Norvella/Utility/QRNConsoleLog.h"
#include "Platform/UIKit/Screen.h"

namespace qrn {

// The two composers are asked for by their concrete types, since the fields share one base type
// and could not be told apart by it. The screenshot and the delegate are not injected, so the
// creator sets them before the view loads.
di::Requirements QRNReportControllerContainer::injectionRequires() {
    using C = QRNReportControllerContainer;
    return di::Requirements::inherit<QRNBaseViewController>(
        {di::property<QRNBugIssueComposer>("bugIssueComposer", &C::bugIssueComposer),
         di::property<QRNFeedbackIssueComposer>("feedbackIssueComposer", &C::feedbackIssueComposer),
         di::property("factory", &C::factory)});
}

namespace {
// A missing composer counts as switched off and not active, so the callers need no null checks of
// their own.
bool composerEnabled(const std::shared_ptr<QRNIssueComposer>& composer) { return composer && composer->isEnabled(); }
bool composerActive(const std::shared_ptr<QRNIssueComposer>& composer) { return composer && composer->isActive(); }
}  // namespace

void QRNReportControllerContainer::loadView() {
    setView(std::make_shared<ui::View>(ui::Screen::mainScreen()->bounds()));
}

// The first screen is chosen here, so the composers, factory, screenshot and delegate have to be
// in place before anything asks for the view. With both kinds off the delegate hears the cancel
// from inside this call.
void QRNReportControllerContainer::viewDidLoad() {
    QRNBaseViewController::viewDidLoad();
    displayReportViewController();
}

bool QRNReportControllerContainer::shouldTransitionToReportProblemController() const {
    return composerActive(bugIssueComposer) || !composerEnabled(feedbackIssueComposer);
}

bool QRNReportControllerContainer::shouldTransitionGiveFeedbackController() const {
    return composerActive(feedbackIssueComposer) || !composerEnabled(bugIssueComposer);
}

// Report Problem is asked first, so it wins when both composers are active. With both kinds on and
// neither active, both tests fail and the chooser comes up. With both off, the first test already
// holds, and displayReportScreen then cancels instead of showing anything.
void QRNReportControllerContainer::displayReportViewController() {
    if (shouldTransitionToReportProblemController())
        displayReportProblemViewControllerWithAnimation(false);
    else if (shouldTransitionGiveFeedbackController())
        displayGiveFeedbackViewControllerWithAnimation(false);
    else
        displayReportTypeChooserViewController();
}

void QRNReportControllerContainer::displayReportTypeChooserViewController() {
    auto chooser = factory ? factory->getObject<QRNReportTypeChooserViewController>() : nullptr;
    if (!chooser) chooser = std::make_shared<QRNReportTypeChooserViewController>();
    // Held weakly, because the container owns the chooser as its current child and a strong link
    // back would keep both alive.
    chooser->delegate = weakAs<QRNReportingViewControllerDelegate>();
    cycleToViewController(chooser, false);
}

void QRNReportControllerContainer::displayReportProblemViewControllerWithAnimation(bool animated) {
    auto screen = factory ? factory->getObject<QRNReportIssueViewController>() : nullptr;
    if (!screen) screen = std::make_shared<QRNReportIssueViewController>();
    // Delegate and composer are set before the swap, since cycleToViewController asks for the
    // screen's view and so makes it load.
    screen->setDelegate(weakAs<QRNReportIssueViewControllerDelegate>());
    screen->setIssueComposer(bugIssueComposer);
    displayReportScreen(screen, bugIssueComposer, animated);
}

void QRNReportControllerContainer::displayGiveFeedbackViewControllerWithAnimation(bool animated) {
    auto screen = factory ? factory->getObject<QRNGiveFeedbackViewController>() : nullptr;
    if (!screen) screen = std::make_shared<QRNGiveFeedbackViewController>();
    screen->setDelegate(weakAs<QRNGiveFeedbackViewControllerDelegate>());
    screen->setIssueComposer(feedbackIssueComposer);
    displayReportScreen(screen, feedbackIssueComposer, animated);
}

void QRNReportControllerContainer::displayReportScreen(const ui::ViewControllerPtr& screen,
                                                       const std::shared_ptr<QRNIssueComposer>& composer,
                                                       bool animated) {
    // Both kinds off: no report can be made, so none is shown.
    if (!composerEnabled(composer)) {
        QRNDebugLog("%@", QRNLocalizedString("The report kind is switched off; nothing is shown"));
        dismissWithCancel();
        return;
    }
    // Added before the swap, so the composer already holds the image when the screen's view loads.
    // Without an image the report opens with no screenshot.
    if (screenShotImage)
        composer->addScreenshot(QRNScreenshot::screenshotWithImage(screenShotImage, nullptr, QRNRect{}));
    cycleToViewController(screen, animated);
    composer->setActive(true);
}

// Follows the UIKit containment order: the old child is told it is leaving and the new one is
// added before the views change, and the closing calls come once the swap is done.
// currentViewController_ changes only in the completion, so during a fade it still names the
// outgoing child.
void QRNReportControllerContainer::cycleToViewController(const ui::ViewControllerPtr& controller, bool animated) {
    if (!controller) return;
    auto container = view();
    ui::ViewControllerPtr old = currentViewController_;
    if (old) old->willMoveToParentViewController(nullptr);
    addChildViewController(controller);
    auto incoming = controller->view();
    incoming->setFrame(container->bounds());
    // A weak reference, so that a running fade does not keep a closed container alive.
    auto weak = weakAs<QRNReportControllerContainer>();
    auto completion = [weak, old, controller, incoming](bool finished) {
        auto self = weak.lock();
        if (!self || !finished) return;
        incoming->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
        if (old) old->removeFromParentViewController();
        controller->didMoveToParentViewController(self.get());
        self->currentViewController_ = controller;
    };
    // The first child has nothing to fade from, so it is put in at once even when animation was
    // asked for. On this path the completion runs before the method returns. The isViewLoaded
    // check avoids loading a view just to remove it.
    if (!animated || !old) {
        container->addSubview(incoming);
        if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
        completion(true);
        return;
    }
    auto outgoing = old->view();
    auto theme = QRNThemeManager::currentTheme();
    const double duration = theme ? theme->overlayVisibilityAnimationDuration() : 0.2;
    // Transparent before it is added, so the new view does not flash at full strength ahead of the
    // fade.
    incoming->setAlpha(0);
    container->addSubview(incoming);
    ui::View::animateWithDuration(
        duration, 0, 0,
        [incoming, outgoing] {
            incoming->setAlpha(1);
            outgoing->setAlpha(0);
        },
        [outgoing, completion](bool finished) {
            if (finished) {
                outgoing->removeFromSuperview();
                // Restored once the view is off the screen, so it is not left invisible if it is
                // used again.
                outgoing->setAlpha(1);
            }
            completion(finished);
        });
}

// Only notifies; with no delegate left, the current screen stays up.
void QRNReportControllerContainer::dismissWithCancel() {
    if (auto listener = delegate.lock()) listener->reportControllerContainerDismissWithCancel(*this);
}

// The old child is normally the chooser here, so this cross-fades. displayReportScreen checks the
// composer again, and a kind switched off in the meantime ends in a cancel.
void QRNReportControllerContainer::reportingViewControllerDidSelectBug(QRNReportTypeChooserViewController&) {
    displayReportProblemViewControllerWithAnimation(true);
}

void QRNReportControllerContainer::reportingViewControllerDidSelectFeedback(QRNReportTypeChooserViewController&) {
    displayGiveFeedbackViewControllerWithAnimation(true);
}

void QRNReportControllerContainer::reportingViewControllerDidCancel(QRNReportTypeChooserViewController&) {
    dismissWithCancel();
}

void QRNReportControllerContainer::reportingViewControllerDidTapInfoButton(
    QRNReportTypeChooserViewController& chooser) {
    // The tutorial comes only from the factory, with no default built in its place. Without one
    // the chooser is told at once that the tutorial is dismissed. Otherwise the chooser, not the
    // container, is the tutorial's delegate.
    auto tutorial = factory ? factory->getObject<QRNTutorialViewController>() : nullptr;
    if (!tutorial) {
        chooser.tutorialDismissed();
        return;
    }
    tutorial->tutorialDelegate = chooser.weakAs<QRNTutorialViewControllerDelegate>();
    tutorial->screenshot = screenShotImage;
    auto device = sys::Device::currentDevice();
    if (device && device->userInterfaceIdiom() == sys::UserInterfaceIdiom::Pad) {
        // The factory needs no check here, because the tutorial could only have come from it.
        auto wrapper = factory->getObject<QRNSmallWindowViewController>();
        if (!wrapper) wrapper = std::make_shared<QRNSmallWindowViewController>();
        wrapper->setContentViewController(tutorial);
        wrapper->view()->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
        qrn_showViewController(chooser, wrapper, true);
    } else {
        chooser.presentViewController(tutorial, true, nullptr);
    }
}

// The composer's active flag is not cleared here or on cancel; this class only ever sets it.
void QRNReportControllerContainer::reportIssueViewControllerDismissWithSuccess(QRNReportIssueViewController&) {
    if (auto listener = delegate.lock()) listener->reportControllerContainerDismissWithSuccess(*this);
}

void QRNReportControllerContainer::reportIssueViewControllerDismissWithCancel(QRNReportIssueViewController&) {
    dismissWithCancel();
}

void QRNReportControllerContainer::giveFeedbackViewControllerDismissWithSuccess(QRNGiveFeedbackViewController&) {
    if (auto listener = delegate.lock()) listener->reportControllerContainerDismissWithSuccess(*this);
}

void QRNReportControllerContainer::giveFeedbackViewControllerDismissWithCancel(QRNGiveFeedbackViewController&) {
    dismissWithCancel();
}

}  // namespace qrn
