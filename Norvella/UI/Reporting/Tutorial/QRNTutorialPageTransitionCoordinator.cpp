/*
 * Follows a page change and tells the incoming and outgoing pages how far it has got. Announcing a
 * change captures both pages; they are prepared at once if their views have equal bounds, else at
 * the first scroll event that finds them equal. From then on scroll events become progress calls,
 * until the end of the change reports the outcome to each page and clears the capture. Pages and
 * views are held weakly, so they are looked up again at each step. Registering for scroll events
 * has to come first, as it supplies the container view whose width progress is measured by.
 */
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialPageTransitionCoordinator.h"

#include "Norvella/UI/Reporting/Tutorial/QRNTutorialViewController.h"
#include "Platform/Foundation/ThreadChecks.h"

#include <algorithm>
#include <cmath>

namespace qrn {

QRNTutorialPageTransitionCoordinator::~QRNTutorialPageTransitionCoordinator() {
    unregisterObserverForPresentedViewBounds();
}

void QRNTutorialPageTransitionCoordinator::registerForScrollEventsInPageViewController(
    ui::PageViewController& pageViewController) {
    base::assertMainThread();
    // Kept even when no scroll view is found. clearCapturedState leaves it alone, so one
    // registration serves later page changes too.
    containerView_ = pageViewController.view();
    if (auto scroll = qrn_scrollView(pageViewController)) {
        scrollView_ = scroll;
        scroll->setDelegate(weakAs<ui::ScrollViewDelegate>());
    }
}

void QRNTutorialPageTransitionCoordinator::willTransitionToViewControllers(
    ui::PageViewController& pageViewController, const std::vector<ui::ViewControllerPtr>& pending) {
    base::assertMainThread();
    // Capturing comes first: the bounds test below reads the pages stored here, not the arguments.
    captureStateOfPageViewController(pageViewController, pending);
    if (shouldStartTransition())
        startTransition();
    else
        registerObserverForPresentedViewBounds();
}

void QRNTutorialPageTransitionCoordinator::captureStateOfPageViewController(
    ui::PageViewController& pageViewController, const std::vector<ui::ViewControllerPtr>& pages) {
    base::assertMainThread();
    // Must precede the assignments, as it sends the cancellation to the pages captured earlier;
    // once overwritten, those would not hear that their change had ended.
    cancelOngoingTransitions();
    presented_ = pages.empty() ? nullptr : pages.front();
    const auto& current = pageViewController.viewControllers();
    dismissed_ = current.empty() ? nullptr : current.front();
    pageViewController_ = std::static_pointer_cast<ui::PageViewController>(pageViewController.shared_from_this());
    started_ = false;
}

bool QRNTutorialPageTransitionCoordinator::shouldStartTransition() const {
    base::assertMainThread();
    auto presented = presentedViewController();
    auto dismissed = dismissedViewController();
    if (!presented || !dismissed) return false;
    return presented->view()->bounds() == dismissed->view()->bounds();
}

void QRNTutorialPageTransitionCoordinator::startTransition() {
    base::assertMainThread();
    started_ = true;
    if (auto page = presentedViewControllerWithTransitioning())
        page->prepareForTransitionWithType(QRNTutorialTransitionPresented, *this);
    if (auto page = dismissedViewControllerWithTransitioning())
        page->prepareForTransitionWithType(QRNTutorialTransitionDismissed, *this);
}

void QRNTutorialPageTransitionCoordinator::registerObserverForPresentedViewBounds() {
    base::assertMainThread();
    auto presented = presentedViewController();
    observedView_ = presented ? presented->view() : nullptr;
}

void QRNTutorialPageTransitionCoordinator::unregisterObserverForPresentedViewBounds() { observedView_.reset(); }

void QRNTutorialPageTransitionCoordinator::scrollViewDidScroll(ui::ScrollView& scrollView) {
    base::assertMainThread();
    if (auto observed = observedView()) {
        // Still of different sizes: the view stays observed and the next scroll event tries again.
        if (!shouldStartTransition()) return;
        // Laid out before the pages are prepared, so that preparation finds the subviews placed
        // for the new bounds.
        observed->setNeedsLayout();
        observed->layoutIfNeeded();
        // Dropped so that later events skip this block; otherwise each would prepare the pages
        // again.
        unregisterObserverForPresentedViewBounds();
        startTransition();
    }
    if (!started_) return;
    // Once the container has made the new page current it puts its scroll view back at rest;
    // that is no movement back.
    auto container = pageViewController();
    auto presented = presentedViewController();
    // The test against the dismissed page matters when both are the same controller: it is then
    // current from the start, and without the test no progress would be sent.
    if (container && presented && presented != dismissedViewController() && !container->viewControllers().empty() &&
        container->viewControllers().front() == presented)
        return;
    double progress = calculateTransitionProgress(scrollView);
    if (auto page = presentedViewControllerWithTransitioning())
        page->transitionInProgress(progress, QRNTutorialTransitionPresented, *this);
    if (auto page = dismissedViewControllerWithTransitioning())
        page->transitionInProgress(progress, QRNTutorialTransitionDismissed, *this);
}

// Takes one container width as the resting offset and gives the distance from it in widths,
// without its direction. At width 320, offset 320 gives 0, 480 gives 0.5, and both 0 and 640 give
// 1. A missing container or zero width gives 0 instead of a division by zero.
double QRNTutorialPageTransitionCoordinator::calculateTransitionProgress(const ui::ScrollView& scrollView) const {
    base::assertMainThread();
    auto container = containerView();
    double width = container ? container->bounds().size.width : 0;
    if (width <= 0) return 0;
    return std::fabs(static_cast<double>(static_cast<float>((scrollView.contentOffset().x - width) / width)));
}

void QRNTutorialPageTransitionCoordinator::didTransitionFromViewControllers(ui::PageViewController& pageViewController,
                                                                            const std::vector<ui::ViewControllerPtr>&) {
    base::assertMainThread();
    unregisterObserverForPresentedViewBounds();
    // The outcome is read off the container: if the presented page is now current, the change
    // finished for both; if the dismissed page still is, it was cancelled for both. With no
    // current page the presented one is cancelled and the dismissed one finished.
    const auto& pages = pageViewController.viewControllers();
    auto current = pages.empty() ? nullptr : pages.front();
    if (auto page = presentedViewControllerWithTransitioning()) {
        if (current && current == presentedViewController())
            page->transitionFinishedWithType(QRNTutorialTransitionPresented, *this);
        else
            page->transitionCancelledWithType(QRNTutorialTransitionPresented, *this);
    }
    if (auto page = dismissedViewControllerWithTransitioning()) {
        if (current && current == dismissedViewController())
            page->transitionCancelledWithType(QRNTutorialTransitionDismissed, *this);
        else
            page->transitionFinishedWithType(QRNTutorialTransitionDismissed, *this);
    }
    // Last, because the lookups above go through the captured pages.
    clearCapturedState();
}

// Goes by the captured pages, not by started_, so a page still waiting for its bounds is told as
// well. With nothing captured no call is made.
void QRNTutorialPageTransitionCoordinator::cancelOngoingTransitions() {
    base::assertMainThread();
    unregisterObserverForPresentedViewBounds();
    if (auto page = presentedViewControllerWithTransitioning())
        page->transitionCancelledWithType(QRNTutorialTransitionPresented, *this);
    if (auto page = dismissedViewControllerWithTransitioning())
        page->transitionCancelledWithType(QRNTutorialTransitionDismissed, *this);
    started_ = false;
}

void QRNTutorialPageTransitionCoordinator::clearCapturedState() {
    base::assertMainThread();
    pageViewController_.reset();
    presented_.reset();
    dismissed_.reset();
    started_ = false;
}

std::shared_ptr<QRNTutorialPageTransitioning>
QRNTutorialPageTransitionCoordinator::presentedViewControllerWithTransitioning() const {
    base::assertMainThread();
    return std::dynamic_pointer_cast<QRNTutorialPageTransitioning>(presentedViewController());
}

std::shared_ptr<QRNTutorialPageTransitioning>
QRNTutorialPageTransitionCoordinator::dismissedViewControllerWithTransitioning() const {
    base::assertMainThread();
    return std::dynamic_pointer_cast<QRNTutorialPageTransitioning>(dismissedViewController());
}

// The container is known only between capture and clearing; outside that time, or without a data
// source or page, the result is none.
ui::ViewControllerPtr QRNTutorialPageTransitionCoordinator::viewControllerBeforeViewController(
    const ui::ViewControllerPtr& page) const {
    base::assertMainThread();
    auto container = pageViewController();
    auto source = container ? container->dataSource() : nullptr;
    return source && page ? source->viewControllerBeforeViewController(*container, *page) : nullptr;
}

ui::ViewControllerPtr QRNTutorialPageTransitionCoordinator::viewControllerAfterViewController(
    const ui::ViewControllerPtr& page) const {
    base::assertMainThread();
    auto container = pageViewController();
    auto source = container ? container->dataSource() : nullptr;
    return source && page ? source->viewControllerAfterViewController(*container, *page) : nullptr;
}

}  // namespace qrn
