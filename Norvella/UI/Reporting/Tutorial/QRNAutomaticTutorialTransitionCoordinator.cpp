/*
 * Changes the tutorial's page without a swipe. The current page may name its own successor, or the
 * caller gives one; either way the target must pass the check against the data source before the
 * animated change starts. The transition coordinator hears of the change before and after it, the
 * delegate after it, and the container ignores touches in between.
 */
#include "Norvella/UI/Reporting/Tutorial/QRNAutomaticTutorialTransitionCoordinator.h"

#include "Norvella/UI/Reporting/Tutorial/QRNTutorialPageTransitionCoordinator.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialViewController.h"
#include "Platform/Foundation/ThreadChecks.h"

#include <vector>

namespace qrn {

void QRNAutomaticTutorialTransitionCoordinator::performAutomaticTransitionForPageViewController(
    ui::PageViewController& pageViewController) {
    base::assertMainThread();
    const auto& pages = pageViewController.viewControllers();
    auto from = pages.empty() ? nullptr : pages.front();
    // With no current page, or one that names no successor, the target is null and the overload
    // below does nothing.
    performAutomaticTransitionForPageViewController(pageViewController,
                                                    viewControllerToTransitionFromViewController(from));
}

ui::ViewControllerPtr QRNAutomaticTutorialTransitionCoordinator::viewControllerToTransitionFromViewController(
    const ui::ViewControllerPtr& page) const {
    base::assertMainThread();
    auto automatic = std::dynamic_pointer_cast<QRNAutomaticTutorialTransitioning>(page);
    if (!automatic) return nullptr;
    // Without a data source the page is still asked, but with an empty list.
    static const std::vector<ui::ViewControllerPtr> none;
    return automatic->viewControllerToTransitionAutomaticallyFromViewControllers(
        tutorialDataSource ? tutorialDataSource->viewControllers : none);
}

void QRNAutomaticTutorialTransitionCoordinator::performAutomaticTransitionForPageViewController(
    ui::PageViewController& pageViewController, const ui::ViewControllerPtr& target) {
    base::assertMainThread();
    const auto& pages = pageViewController.viewControllers();
    auto from = pages.empty() ? nullptr : pages.front();
    if (canPerformTransitionToViewController(target, from))
        automaticTransitionForPageViewController(pageViewController, from, target);
}

bool QRNAutomaticTutorialTransitionCoordinator::canPerformTransitionToViewController(
    const ui::ViewControllerPtr& target, const ui::ViewControllerPtr& source) const {
    base::assertMainThread();
    // Moving to the page already shown is refused, and so is a target that the data source does
    // not list.
    if (!target || target == source || !tutorialDataSource) return false;
    return tutorialDataSource->indexOfViewController(target.get()) != QRNTutorialDataSource::NotFound;
}

ui::PageViewControllerNavigationDirection
QRNAutomaticTutorialTransitionCoordinator::transitionDirectionFromViewController(
    const ui::ViewControllerPtr& source, const ui::ViewControllerPtr& target) const {
    base::assertMainThread();
    if (!tutorialDataSource) return ui::PageViewControllerNavigationDirection::Forward;
    std::size_t from = tutorialDataSource->indexOfViewController(source.get());
    std::size_t to = tutorialDataSource->indexOfViewController(target.get());
    // Going from index 1 to 3 is Forward and from 3 to 1 is Reverse. A page missing from the data
    // source also gives Reverse, whereas a missing data source gives Forward above.
    bool after = from != QRNTutorialDataSource::NotFound && to != QRNTutorialDataSource::NotFound && to > from;
    return after ? ui::PageViewControllerNavigationDirection::Forward
                 : ui::PageViewControllerNavigationDirection::Reverse;
}

void QRNAutomaticTutorialTransitionCoordinator::automaticTransitionForPageViewController(
    ui::PageViewController& pageViewController, const ui::ViewControllerPtr& source,
    const ui::ViewControllerPtr& target) {
    base::assertMainThread();
    // This comes before the container is touched, so the coordinator can prepare while the old
    // page is still in place.
    if (transitionCoordinator) transitionCoordinator->willTransitionToViewControllers(pageViewController, {target});
    auto direction = transitionDirectionFromViewController(source, target);
    pageViewController.view()->setUserInteractionEnabled(false);
    std::weak_ptr<QRNAutomaticTutorialTransitionCoordinator> weakSelf =
        sharedAs<QRNAutomaticTutorialTransitionCoordinator>();
    std::weak_ptr<ui::PageViewController> weakContainer =
        std::static_pointer_cast<ui::PageViewController>(pageViewController.shared_from_this());
    // The completion holds this object and the container weakly, so a running animation does not
    // keep them alive, but it holds the source page strongly for the final report. Its flag is
    // ignored: an interrupted change ends like a finished one.
    pageViewController.setViewControllers({target}, direction, true, [weakSelf, weakContainer, source](bool) {
        auto self = weakSelf.lock();
        auto container = weakContainer.lock();
        if (!container) return;
        if (self && self->transitionCoordinator)
            self->transitionCoordinator->didTransitionFromViewControllers(*container, {source});
        if (self) {
            if (auto listener = self->delegate.lock())
                listener->automaticTutorialTransitionCoordinatorDidFinishTransition(*self);
        }
        // Touches come back even if this object is gone by now, since otherwise the container
        // would stay unresponsive.
        container->view()->setUserInteractionEnabled(true);
    });
}

}  // namespace qrn
