/*
 * Puts the report-type chooser on screen and turns its button taps into calls on the delegate. The
 * view is built in loadView, its buttons are wired in viewDidLoad, and a delayed call after each
 * appearance reveals the two kind buttons. The delegate is held weakly, so a tap after it has gone
 * tells nobody. A tap on the info button locks that button until tutorialDismissed or
 * tutorialViewControllerDismissed runs.
 */
#include "Norvella/UI/Reporting/ReportContainer/QRNReportTypeChooserViewController.h"

#include "Norvella/UI/Presentation/QRNSmallWindowViewController.h"
#include "Norvella/Utility/Categories/UIViewController+QRNAdditions.h"

#include "Norvella/UI/Presentation/QRNDispatcher.h"

namespace qrn {

void QRNReportTypeChooserViewController::loadView() { setView(QRNReportTypeChooserView::make({}, backgroundImage)); }

std::shared_ptr<QRNReportTypeChooserView> QRNReportTypeChooserViewController::reportTypeChooserView() {
    return std::dynamic_pointer_cast<QRNReportTypeChooserView>(view());
}

void QRNReportTypeChooserViewController::viewDidLoad() {
    QRNBaseViewController::viewDidLoad();
    auto view = reportTypeChooserView();
    if (!view) return;
    auto self = sharedAs<QRNReportTypeChooserViewController>();
    using C = QRNReportTypeChooserViewController;
    if (view->infoButton()) view->infoButton()->addTarget(self, &C::didTapInfoButton, ui::ControlEventTouchUpInside);
    view->bugButton()->addTarget(self, &C::didTapBugButton, ui::ControlEventTouchUpInside);
    view->feedbackButton()->addTarget(self, &C::didTapFeedbackButton, ui::ControlEventTouchUpInside);
    view->cancelButton()->addTarget(self, &C::didTapCancelButton, ui::ControlEventTouchUpInside);
}

void QRNReportTypeChooserViewController::viewDidAppear(bool animated) {
    QRNBaseViewController::viewDidAppear(animated);
    std::weak_ptr<QRNReportTypeChooserView> view = reportTypeChooserView();
    // The call holds only a weak view, so a chooser closed within the 0.3 s is not kept alive by
    // it and nothing happens when it fires.
    QRNDispatcher().dispatchAfter(ButtonsAppearanceDelay, [view] {
        if (auto shown = view.lock()) shown->showButtonsWithAnimation(true);
    });
}

void QRNReportTypeChooserViewController::didTapBugButton(ui::Control&) {
    if (auto listener = delegate.lock()) listener->reportingViewControllerDidSelectBug(*this);
}

void QRNReportTypeChooserViewController::didTapFeedbackButton(ui::Control&) {
    if (auto listener = delegate.lock()) listener->reportingViewControllerDidSelectFeedback(*this);
}

void QRNReportTypeChooserViewController::didTapCancelButton(ui::Control&) {
    if (auto listener = delegate.lock()) listener->reportingViewControllerDidCancel(*this);
}

void QRNReportTypeChooserViewController::didTapInfoButton(ui::Control& sender) {
    // Locked before the delegate is told, so a delegate that calls tutorialDismissed straight away
    // still leaves the button unlocked.
    sender.setUserInteractionEnabled(false);
    if (auto listener = delegate.lock()) listener->reportingViewControllerDidTapInfoButton(*this);
}

void QRNReportTypeChooserViewController::tutorialDismissed() {
    auto view = reportTypeChooserView();
    if (view && view->infoButton()) view->infoButton()->setUserInteractionEnabled(true);
}

void QRNReportTypeChooserViewController::tutorialViewControllerDismissed(const ui::ViewControllerPtr& tutorial) {
    tutorialDismissed();
    // A modally presented tutorial is dismissed directly; otherwise the children are searched for
    // the small window that has it as content. When neither holds it, the call only unlocks the
    // info button.
    if (tutorial && presentedViewController() == tutorial) {
        dismissViewControllerAnimated(true, nullptr);
        return;
    }
    for (const auto& child : childViewControllers()) {
        auto wrapper = std::dynamic_pointer_cast<QRNSmallWindowViewController>(child);
        if (wrapper && wrapper->contentViewController() == tutorial) {
            qrn_dismissViewController(*this, wrapper, true);
            return;
        }
    }
}

}  // namespace qrn
