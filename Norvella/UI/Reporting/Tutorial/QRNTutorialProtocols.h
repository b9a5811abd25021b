#pragma once
// What the tutorial and its hosts and pages tell each other.

#include "Norvella/UI/Reporting/Tutorial/QRNTutorialTransitioning.h"
#include "Platform/UIKit/Forward.h"

#include <memory>

namespace qrn {

class QRNTutorialShakePageViewController;
class QRNReportTypeChooserTutorialPageViewController;
class QRNAutomaticTutorialTransitionCoordinator;
class QRNIssueComposer;

// A host: it removes the tutorial when told; the tutorial never removes itself.
class QRNTutorialViewControllerDelegate {
public:
    virtual ~QRNTutorialViewControllerDelegate() = default;
    virtual void tutorialViewControllerDismissed(const ui::ViewControllerPtr& tutorial) = 0;
};

class QRNTutorialShakePageDelegate {
public:
    virtual ~QRNTutorialShakePageDelegate() = default;
    virtual void tutorialShakePageViewControllerDidReceiveShakeGesture(QRNTutorialShakePageViewController& page) = 0;
};

class QRNReportTypeChooserTutorialPageDelegate {
public:
    virtual ~QRNReportTypeChooserTutorialPageDelegate() = default;
    virtual void reportTypeChooserShouldPerformAutomaticTransition(
        QRNReportTypeChooserTutorialPageViewController& page) = 0;
};

class QRNAutomaticTutorialTransitionCoordinatorDelegate {
public:
    virtual ~QRNAutomaticTutorialTransitionCoordinatorDelegate() = default;
    virtual void automaticTutorialTransitionCoordinatorDidFinishTransition(
        QRNAutomaticTutorialTransitionCoordinator& coordinator) = 0;
};

// A demo report page: the composer goes to its embedded screen.
class QRNIssueReportingTutorialPage {
public:
    virtual ~QRNIssueReportingTutorialPage() = default;
    virtual std::shared_ptr<QRNIssueComposer> issueComposer() const = 0;
    virtual void setIssueComposer(std::shared_ptr<QRNIssueComposer> composer) = 0;
};

}  // namespace qrn
