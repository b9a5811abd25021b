/*
 * Offers two ways in: one asks the current page where to go, the other takes the target from the
 * caller. Both end in the same check and the same animated change, which relies on the
 * collaborators set in the fields below.
 */
#pragma once
// The tutorial's own page changes (a shake, a choice on the chooser page, a tap on the page
// indicator), made with the page container's animated change. Main thread only.

#include "Norvella/UI/Reporting/Tutorial/QRNTutorialProtocols.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UIKit/PageViewController.h"

#include <memory>

namespace qrn {

class QRNTutorialDataSource;
class QRNTutorialPageTransitionCoordinator;

class QRNAutomaticTutorialTransitionCoordinator : public base::Object {
public:
    void performAutomaticTransitionForPageViewController(ui::PageViewController& pageViewController);
    ui::ViewControllerPtr viewControllerToTransitionFromViewController(const ui::ViewControllerPtr& page) const;
    void performAutomaticTransitionForPageViewController(ui::PageViewController& pageViewController,
                                                         const ui::ViewControllerPtr& target);
    bool canPerformTransitionToViewController(const ui::ViewControllerPtr& target,
                                              const ui::ViewControllerPtr& source) const;
    ui::PageViewControllerNavigationDirection transitionDirectionFromViewController(
        const ui::ViewControllerPtr& source, const ui::ViewControllerPtr& target) const;
    void automaticTransitionForPageViewController(ui::PageViewController& pageViewController,
                                                  const ui::ViewControllerPtr& source,
                                                  const ui::ViewControllerPtr& target);

    // Held weakly, so the owner must keep the delegate alive; it is told after the transition
    // coordinator.
    std::weak_ptr<QRNAutomaticTutorialTransitionCoordinatorDelegate> delegate;
    // Optional: without it pages still change, but nobody is told to prepare or clean up a page
    // transition.
    std::shared_ptr<QRNTutorialPageTransitionCoordinator> transitionCoordinator;
    // Needed for every change, because a target is accepted only if it is listed here.
    std::shared_ptr<QRNTutorialDataSource> tutorialDataSource;
};

}  // namespace qrn
