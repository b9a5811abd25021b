#pragma once
// The report window's root: it shows one of the report-type chooser, Report Problem (with the bug
// composer) or Give Feedback (with the feedback composer), cross-fades between them, owns the
// screenshot taken when the window opened and tells its delegate when the report ends.
//
// The first screen: Report Problem when the bug composer is active or feedback is off; else Give
// Feedback when the feedback composer is active or bugs are off; else the chooser. An active
// composer is a report left open earlier, which the window reopens.

#include "Norvella/UI/Forward.h"
#include "Norvella/UI/Presentation/QRNBaseViewController.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNGiveFeedbackViewControllerDelegate.h"
#include "Norvella/UI/Reporting/ReportContainer/QRNReportingViewControllerDelegate.h"
#include "Norvella/UI/Reporting/ReportIssue/QRNReportIssueViewControllerDelegate.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Graphics/Image.h"

#include <memory>

namespace qrn {

class QRNIssueComposer;
class QRNReportControllerContainer;

class QRNReportControllerContainerDelegate {
public:
    virtual ~QRNReportControllerContainerDelegate() = default;
    virtual void reportControllerContainerDismissWithCancel(QRNReportControllerContainer& container) = 0;
    virtual void reportControllerContainerDismissWithSuccess(QRNReportControllerContainer& container) = 0;
};

class QRNReportControllerContainer : public QRNBaseViewController,
                                     public QRNReportingViewControllerDelegate,
                                     public QRNReportIssueViewControllerDelegate,
                                     public QRNGiveFeedbackViewControllerDelegate {
public:
    // The composers are the report kinds' own: a disabled one stands in for a kind that is off.
    static di::Requirements injectionRequires();

    QRNReportControllerContainer() = default;
    // initWithBugIssueComposer:feedbackIssueComposer:screenShotImage: — for use without the injector.
    QRNReportControllerContainer(std::shared_ptr<QRNIssueComposer> bugComposer,
                                 std::shared_ptr<QRNIssueComposer> feedbackComposer, gfx::ImagePtr screenShotImage)
        : bugIssueComposer(std::move(bugComposer)),
          feedbackIssueComposer(std::move(feedbackComposer)),
          screenShotImage(std::move(screenShotImage)) {}

    void loadView() override;
    void viewDidLoad() override;

    bool shouldTransitionToReportProblemController() const;
    bool shouldTransitionGiveFeedbackController() const;
    void displayReportViewController();
    void displayReportTypeChooserViewController();
    void displayReportProblemViewControllerWithAnimation(bool animated);
    void displayGiveFeedbackViewControllerWithAnimation(bool animated);
    // Swaps the child shown; animated, a cross-fade of the theme's overlay duration. A swap that
    // does not finish leaves the earlier child as the current one.
    void cycleToViewController(const ui::ViewControllerPtr& controller, bool animated);

    void reportingViewControllerDidSelectBug(QRNReportTypeChooserViewController& controller) override;
    void reportingViewControllerDidSelectFeedback(QRNReportTypeChooserViewController& controller) override;
    void reportingViewControllerDidCancel(QRNReportTypeChooserViewController& controller) override;
    void reportingViewControllerDidTapInfoButton(QRNReportTypeChooserViewController& controller) override;
    void reportIssueViewControllerDismissWithSuccess(QRNReportIssueViewController& controller) override;
    void reportIssueViewControllerDismissWithCancel(QRNReportIssueViewController& controller) override;
    void giveFeedbackViewControllerDismissWithSuccess(QRNGiveFeedbackViewController& controller) override;
    void giveFeedbackViewControllerDismissWithCancel(QRNGiveFeedbackViewController& controller) override;

    const ui::ViewControllerPtr& currentViewController() const { return currentViewController_; }

    std::shared_ptr<QRNIssueComposer> bugIssueComposer;
    std::shared_ptr<QRNIssueComposer> feedbackIssueComposer;
    gfx::ImagePtr screenShotImage;
    std::weak_ptr<QRNReportControllerContainerDelegate> delegate;
    std::shared_ptr<di::ObjectFactory> factory;

private:
    // The screenshot goes into the composer, the screen (given the composer just before) is shown,
    // and the composer is active.
    void displayReportScreen(const ui::ViewControllerPtr& screen, const std::shared_ptr<QRNIssueComposer>& composer,
                             bool animated);
    void dismissWithCancel();

    ui::ViewControllerPtr currentViewController_;
};

}  // namespace qrn
