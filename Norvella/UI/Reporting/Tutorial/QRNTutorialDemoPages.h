#pragma once
// The tutorial's demo pages on the common page frame: the report-type chooser (whose two choices
// move the tutorial to the matching demo page) and the bug and feedback demos, which show the
// real report screens in miniature on a demo composer, with annotations on their controls.

#include "Norvella/UI/Forward.h"
#include "Norvella/UI/Reporting/ReportContainer/QRNReportingViewControllerDelegate.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialAnnotationsDataSource.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialPage.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialPageAnnotation.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialProtocols.h"
#include "Norvella/UI/Reporting/Tutorial/QRNReportTypeChooserTutorialPageTransition.h"

#include <memory>
#include <vector>

namespace qrn {

class QRNReportTypeChooserTutorialPageTransition;
class QRNStringsManager;

class QRNReportTypeChooserTutorialPageViewController : public QRNTutorialPageViewController,
                                                       public QRNTutorialPageTransitioning,
                                                       public QRNAutomaticTutorialTransitioning,
                                                       public QRNReportingViewControllerDelegate {
public:
    static di::Requirements injectionRequires();
    void awakeFromInjection();
    // The chooser stays touchable, without its info button.
    void viewDidLoad() override;

    std::shared_ptr<QRNReportTypeChooserViewController> chooser() const;

    // Carried out by the transition handler.
    void prepareForTransitionWithType(std::int32_t type, QRNTutorialPageTransitionContext& context) override;
    void transitionInProgress(double progress, std::int32_t type, QRNTutorialPageTransitionContext& context) override;
    void transitionFinishedWithType(std::int32_t type, QRNTutorialPageTransitionContext& context) override;
    void transitionCancelledWithType(std::int32_t type, QRNTutorialPageTransitionContext& context) override;

    void reportingViewControllerDidSelectBug(QRNReportTypeChooserViewController& controller) override;
    void reportingViewControllerDidSelectFeedback(QRNReportTypeChooserViewController& controller) override;
    void reportingViewControllerDidCancel(QRNReportTypeChooserViewController&) override {}
    void reportingViewControllerDidTapInfoButton(QRNReportTypeChooserViewController&) override {}
    // The page of the last choice; none before a choice.
    ui::ViewControllerPtr viewControllerToTransitionAutomaticallyFromViewControllers(
        const std::vector<ui::ViewControllerPtr>& viewControllers) override;

    std::shared_ptr<di::ObjectFactory> factory;
    std::shared_ptr<QRNStringsManager> stringsManager;
    std::shared_ptr<QRNReportTypeChooserTutorialPageTransition> transitionHandler;
    std::weak_ptr<QRNReportTypeChooserTutorialPageDelegate> delegate;
    std::weak_ptr<ui::ViewController> bugTutorialViewController;
    std::weak_ptr<ui::ViewController> feedbackTutorialViewController;
    std::weak_ptr<ui::ViewController> nextTutorialViewController;

private:
    void choose(const std::weak_ptr<ui::ViewController>& page);
};

// What the bug and feedback demos share: the caption, the annotations of their issue type laid
// out again after every layout pass, and a composer that only their embedded screen keeps.
class QRNReportingTutorialPageViewController : public QRNTutorialPageViewController,
                                               public QRNIssueReportingTutorialPage {
public:
    static di::Requirements injectionRequires();
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    // Never kept here: the embedded screen holds it.
    std::shared_ptr<QRNIssueComposer> issueComposer() const override { return nullptr; }

    std::shared_ptr<di::ObjectFactory> factory;
    std::shared_ptr<QRNStringsManager> stringsManager;
    std::shared_ptr<QRNTutorialAnnotationsDataSource> annotationsDataSource;
    std::vector<std::shared_ptr<QRNTutorialPageAnnotation>> annotations;

protected:
    virtual std::string caption() const = 0;
    virtual std::uint32_t issueType() const = 0;
    // The page layout from the factory.
    void makeViewLayout();
};

class QRNBugReportTutorialPageViewController : public QRNReportingTutorialPageViewController {
public:
    void awakeFromInjection();
    void setIssueComposer(std::shared_ptr<QRNIssueComposer> composer) override;

protected:
    std::string caption() const override { return "Found a bug? Let us know"; }
    std::uint32_t issueType() const override { return 1; }
};

class QRNFeedbackReportTutorialPageViewController : public QRNReportingTutorialPageViewController {
public:
    void awakeFromInjection();
    void setIssueComposer(std::shared_ptr<QRNIssueComposer> composer) override;

protected:
    std::string caption() const override { return "Provide insightful feedback for developers"; }
    std::uint32_t issueType() const override { return 2; }
};

}  // namespace qrn
