/*
 * Runs what moves while the tutorial changes pages, whether by a swipe or by itself. The
 * transition coordinator turns the container's scroll offset into a progress and tells the page
 * coming in and the page being left to prepare, to follow and at last to finish or cancel. The
 * chooser's transition uses these calls to borrow the shake page's phone and the chooser's frame,
 * move both along one path while one fades into the other, and give them back. The automatic
 * coordinator starts a change in code and reports its start and end to the transition coordinator.
 */
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialTransitions.h"

#include "Norvella/UI/Reporting/Tutorial/QRNTutorialArtwork.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialDemoPages.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialPageView.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialShakePage.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialViewController.h"
#include "Norvella/Utility/Categories/UIView+QRNLayout.h"

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {
// The chooser's colour behind the moving frame stays within the phone's rounded outline.
void roundLikeThePhone(ui::View& frame) {
    // The radius shrinks and grows with the width: a frame at half of QRNTutorialPhoneFrameWidth
    // gets half the full radius.
    frame.layer()->setCornerRadius(QRNTutorialPhoneFrameCornerRadius * frame.bounds().size.width /
                                   QRNTutorialPhoneFrameWidth);
}
}  // namespace

// ---- transition coordinator ----

QRNTutorialPageTransitionCoordinator::~QRNTutorialPageTransitionCoordinator() {
    unregisterObserverForPresentedViewBounds();
}

void QRNTutorialPageTransitionCoordinator::registerForScrollEventsInPageViewController(
    ui::PageViewController& pageViewController) {
    // The container's view is kept even when no scroll view is found; its width is the unit in
    // which progress is measured.
    containerView_ = pageViewController.view();
    if (auto scroll = qrn_scrollView(pageViewController)) {
        scrollView_ = scroll;
        scroll->setDelegate(weakAs<ui::ScrollViewDelegate>());
    }
}

void QRNTutorialPageTransitionCoordinator::willTransitionToViewControllers(
    ui::PageViewController& pageViewController, const std::vector<ui::ViewControllerPtr>& pending) {
    // The state is captured first because the check below compares the captured pages. If their
    // bounds still differ, the start is put off and scrollViewDidScroll tries again.
    captureStateOfPageViewController(pageViewController, pending);
    if (shouldStartTransition())
        startTransition();
    else
        registerObserverForPresentedViewBounds();
}

void QRNTutorialPageTransitionCoordinator::captureStateOfPageViewController(
    ui::PageViewController& pageViewController, const std::vector<ui::ViewControllerPtr>& pages) {
    // A transition that never got its end is cancelled while its pages are still known, so that
    // they can give back borrowed views before new pages take their place.
    cancelOngoingTransitions();
    presented_ = pages.empty() ? nullptr : pages.front();
    const auto& current = pageViewController.viewControllers();
    dismissed_ = current.empty() ? nullptr : current.front();
    pageViewController_ = std::static_pointer_cast<ui::PageViewController>(pageViewController.shared_from_this());
    started_ = false;
}

bool QRNTutorialPageTransitionCoordinator::shouldStartTransition() const {
    auto presented = presentedViewController();
    auto dismissed = dismissedViewController();
    if (!presented || !dismissed) return false;
    // A page the container has not sized yet has other bounds, and positions read from it would be
    // wrong for the whole transition.
    return presented->view()->bounds() == dismissed->view()->bounds();
}

void QRNTutorialPageTransitionCoordinator::startTransition() {
    started_ = true;
    // Pages that do not implement the transitioning protocol are passed over; the other page is
    // still told.
    if (auto page = presentedViewControllerWithTransitioning())
        page->prepareForTransitionWithType(QRNTutorialTransitionPresented, *this);
    if (auto page = dismissedViewControllerWithTransitioning())
        page->prepareForTransitionWithType(QRNTutorialTransitionDismissed, *this);
}

void QRNTutorialPageTransitionCoordinator::registerObserverForPresentedViewBounds() {
    auto presented = presentedViewController();
    // Nothing is registered with the view itself. This pointer being set makes scrollViewDidScroll
    // repeat the bounds check at each scroll step.
    observedView_ = presented ? presented->view() : nullptr;
}

void QRNTutorialPageTransitionCoordinator::unregisterObserverForPresentedViewBounds() { observedView_.reset(); }

void QRNTutorialPageTransitionCoordinator::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (auto observed = observedView()) {
        // The pages hear nothing until the bounds agree. Then the new page is laid out at once, so
        // that its preparation reads final positions, and the watch ends, so that the start
        // happens once.
        if (!shouldStartTransition()) return;
        observed->setNeedsLayout();
        observed->layoutIfNeeded();
        unregisterObserverForPresentedViewBounds();
        startTransition();
    }
    if (!started_) return;
    // Once the container has made the new page current it puts its scroll view back at rest;
    // that is no movement back.
    auto container = pageViewController();
    auto presented = presentedViewController();
    // If the new page were the same as the old one, it would be current from the first step and
    // end all progress; hence the comparison with the dismissed page.
    if (container && presented && presented != dismissedViewController() && !container->viewControllers().empty() &&
        container->viewControllers().front() == presented)
        return;
    // Both pages get the same progress; the type tells each which role it plays.
    double progress = calculateTransitionProgress(scrollView);
    if (auto page = presentedViewControllerWithTransitioning())
        page->transitionInProgress(progress, QRNTutorialTransitionPresented, *this);
    if (auto page = dismissedViewControllerWithTransitioning())
        page->transitionInProgress(progress, QRNTutorialTransitionDismissed, *this);
}

double QRNTutorialPageTransitionCoordinator::calculateTransitionProgress(const ui::ScrollView& scrollView) const {
    auto container = containerView();
    double width = container ? container->bounds().size.width : 0;
    if (width <= 0) return 0;
    // At rest the offset is one page width. For a width of 320, an offset of 320 gives 0, 480
    // gives 0.5 and 640 gives 1; 160 also gives 0.5, so both directions count alike.
    return std::fabs(static_cast<double>(static_cast<float>((scrollView.contentOffset().x - width) / width)));
}

void QRNTutorialPageTransitionCoordinator::didTransitionFromViewControllers(ui::PageViewController& pageViewController,
                                                                            const std::vector<ui::ViewControllerPtr>&) {
    unregisterObserverForPresentedViewBounds();
    // The outcome is read from the page that is current now, not from the list passed in. If it is
    // the new page, both pages finish; if it is still the old one, both are cancelled. With no
    // current page, the new one is cancelled and the old one finishes.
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
    // Comes last, as the calls above look up both captured pages.
    clearCapturedState();
}

void QRNTutorialPageTransitionCoordinator::cancelOngoingTransitions() {
    unregisterObserverForPresentedViewBounds();
    // Sent even if the transition never started, so a page must accept a cancel without a
    // preparation before it. The chooser's transition does so through prepared_.
    if (auto page = presentedViewControllerWithTransitioning())
        page->transitionCancelledWithType(QRNTutorialTransitionPresented, *this);
    if (auto page = dismissedViewControllerWithTransitioning())
        page->transitionCancelledWithType(QRNTutorialTransitionDismissed, *this);
    started_ = false;
}

void QRNTutorialPageTransitionCoordinator::clearCapturedState() {
    pageViewController_.reset();
    presented_.reset();
    dismissed_.reset();
    started_ = false;
}

std::shared_ptr<QRNTutorialPageTransitioning>
QRNTutorialPageTransitionCoordinator::presentedViewControllerWithTransitioning() const {
    return std::dynamic_pointer_cast<QRNTutorialPageTransitioning>(presentedViewController());
}

std::shared_ptr<QRNTutorialPageTransitioning>
QRNTutorialPageTransitionCoordinator::dismissedViewControllerWithTransitioning() const {
    return std::dynamic_pointer_cast<QRNTutorialPageTransitioning>(dismissedViewController());
}

ui::ViewControllerPtr QRNTutorialPageTransitionCoordinator::viewControllerBeforeViewController(
    const ui::ViewControllerPtr& page) const {
    auto container = pageViewController();
    // The order of pages comes from the container's data source at the time of asking. Once the
    // captured state is cleared there is no container, and the answer is null.
    auto source = container ? container->dataSource() : nullptr;
    return source && page ? source->viewControllerBeforeViewController(*container, *page) : nullptr;
}

ui::ViewControllerPtr QRNTutorialPageTransitionCoordinator::viewControllerAfterViewController(
    const ui::ViewControllerPtr& page) const {
    auto container = pageViewController();
    auto source = container ? container->dataSource() : nullptr;
    return source && page ? source->viewControllerAfterViewController(*container, *page) : nullptr;
}

// ---- chooser morph ----

std::shared_ptr<QRNTutorialPageView> QRNReportTypeChooserTutorialPageTransition::tutorialPageView() const {
    auto page = reportTypeChooserViewController.lock();
    return page ? page->tutorialPageView() : nullptr;
}

void QRNReportTypeChooserTutorialPageTransition::prepareForTransitionWithType(
    std::int32_t type, QRNTutorialPageTransitionContext& context) {
    transitionType = type;
    // The context interface offers no weak pointer, so one is taken through base::Object. A
    // context that is not such an object leaves the pointer empty, and the morph then does not
    // run.
    auto* object = dynamic_cast<base::Object*>(&context);
    transitionContext = object ? object->weakAs<base::Object>() : std::weak_ptr<base::Object>();
    if (auto view = tutorialPageView()) {
        // The frame's centre and size are read from this view below, so it must be laid out first.
        view->setNeedsLayout();
        view->layoutIfNeeded();
    }
    updateTransitionForViewMetricInfo();
}

void QRNReportTypeChooserTutorialPageTransition::updateTransitionForViewMetricInfo() {
    if (!shouldPerformTransition()) return;
    // Capture, states, setup: each step reads what the one before stored. prepared_ is set only at
    // the end of the last, so an early return leaves both views in their pages.
    captureDeviceShakeViewsForTransitioning();
    if (!deviceShakeImageView.lock() || !tutorialPageView()) return;
    setupTransitionStates();
    setupViewsForTransitioning();
}

bool QRNReportTypeChooserTutorialPageTransition::shouldPerformTransition() const {
    auto ctx = context();
    auto page = reportTypeChooserViewController.lock();
    auto shake = shakeDeviceViewController();
    // The morph is only for the change between the chooser and the page right before it. A move
    // between the chooser and the page after it fails this test and scrolls plainly.
    return ctx && page && shake && ctx->viewControllerBeforeViewController(page) == shake;
}

ui::ViewControllerPtr QRNReportTypeChooserTutorialPageTransition::shakeDeviceViewController() const {
    auto ctx = context();
    if (!ctx) return nullptr;
    // The type is the chooser's own role: if it is coming in, the phone is on the page being left,
    // and the other way round.
    if (transitionType == QRNTutorialTransitionPresented) return ctx->dismissedViewController();
    if (transitionType == QRNTutorialTransitionDismissed) return ctx->presentedViewController();
    return nullptr;
}

void QRNReportTypeChooserTutorialPageTransition::captureDeviceShakeViewsForTransitioning() {
    // If the neighbour is not a shake page, nothing is captured and the morph ends there.
    auto shake = std::dynamic_pointer_cast<QRNTutorialShakePageViewController>(shakeDeviceViewController());
    if (!shake) return;
    auto picture = shake->shakeView()->deviceImageView;
    deviceShakeImageView = picture;
    // Remembered now, because the picture is about to move into the container and its superview
    // would no longer lead back.
    deviceShakeImageViewParentView = picture->superview();
}

gfx::Size QRNReportTypeChooserTutorialPageTransition::calculateShakeDeviceImageSize() const {
    auto picture = deviceShakeImageView.lock();
    if (!picture || !picture->image()) return {};
    // The height comes from the bounds, which a rotation leaves alone, and the width from the
    // picture's proportions: 210 high with a 150 by 300 picture gives 105 wide.
    double h = picture->bounds().size.height;
    gfx::Size own = picture->image()->size();
    if (own.height <= 0) return {};
    return {h * own.width / own.height, h};
}

void QRNReportTypeChooserTutorialPageTransition::setupTransitionStates() {
    auto page = tutorialPageView();
    auto parent = deviceShakeImageViewParentView.lock();
    if (!page || !parent) return;
    const auto& frame = *page->decorationView();
    // The layout puts the picture in the middle of its parent, so the parent's centre serves for
    // it. The picture's own centre would be relative to that parent and not to the page.
    gfx::Point shakeCenter = parent->center();
    gfx::Point frameCenter = frame.center();
    gfx::Size shakeSize = calculateShakeDeviceImageSize();
    gfx::Size frameSize = frame.bounds().size;
    // Both directions use the same two states with the ends swapped. Coming in leads from the
    // tilted phone to the upright frame, leaving leads back.
    bool presented = transitionType == QRNTutorialTransitionPresented;
    initialRotation = presented ? QRNTutorialShakeRestAngle : 0;
    finalRotation = presented ? 0 : QRNTutorialShakeRestAngle;
    initialCenter = presented ? shakeCenter : frameCenter;
    finalCenter = presented ? frameCenter : shakeCenter;
    initialSize = presented ? shakeSize : frameSize;
    finalSize = presented ? frameSize : shakeSize;
}

void QRNReportTypeChooserTutorialPageTransition::setupViewForInitialState(ui::View& view) {
    // Frame and picture get the same rotation, centre and size, so they cover each other and only
    // their alpha decides which is seen.
    view.setTransform(gfx::AffineTransform::makeRotation(initialRotation));
    view.setCenter(initialCenter);
    qrn_setSize(view, initialSize);
}

void QRNReportTypeChooserTutorialPageTransition::setupViewsForTransitioning() {
    auto ctx = context();
    auto container = ctx ? ctx->containerView() : nullptr;
    auto page = tutorialPageView();
    auto picture = deviceShakeImageView.lock();
    if (!container || !page || !picture) return;
    auto frame = page->decorationView();
    // Without this, an animation already under way around the call could make the views glide to
    // their starting places.
    ui::View::performWithoutAnimation([&] {
        // A view has one parent, so this takes both out of their pages. In the container they
        // follow the progress instead of scrolling off with the pages.
        container->addSubview(frame);
        container->addSubview(picture);
        setupViewForInitialState(*frame);
        setupViewForInitialState(*picture);
        if (page->centerView()) {
            // The frame borrows the centre view's colour to look filled while that view is hidden;
            // animateCenterView brings it back later.
            frame->setBackgroundColor(page->centerView()->backgroundColor());
            page->centerView()->setAlpha(0);
        }
        roundLikeThePhone(*frame);
    });
    // From here on both views count as borrowed, and cleanAfterTransition has to return them.
    prepared_ = true;
    updateTransitioningViewsAlphaForProgress(0);
}

void QRNReportTypeChooserTutorialPageTransition::updateMetricsForTransitioningView(ui::View& view, double p) {
    // Each value goes in a straight line from its start at 0 to its end at 1. A width going from
    // 105 to 205 is 155 at 0.5.
    qrn_setSize(view, {initialSize.width + (finalSize.width - initialSize.width) * p,
                       initialSize.height + (finalSize.height - initialSize.height) * p});
    view.setCenter({initialCenter.x + (finalCenter.x - initialCenter.x) * p,
                    initialCenter.y + (finalCenter.y - initialCenter.y) * p});
    view.setTransform(gfx::AffineTransform::makeRotation(initialRotation + (finalRotation - initialRotation) * p));
}

void QRNReportTypeChooserTutorialPageTransition::updateTransitioningViewsAlphaForProgress(double p) {
    auto page = tutorialPageView();
    auto picture = deviceShakeImageView.lock();
    bool presented = transitionType == QRNTutorialTransitionPresented;
    // The two alphas add up to 1. With the chooser coming in, 0.25 shows the frame at 0.25 and the
    // picture at 0.75; with it leaving, the values are swapped.
    if (page) page->decorationView()->setAlpha(presented ? p : 1 - p);
    if (picture) picture->setAlpha(presented ? 1 - p : p);
}

void QRNReportTypeChooserTutorialPageTransition::transitionInProgress(double progress, std::int32_t,
                                                                      QRNTutorialPageTransitionContext&) {
    // The neighbour test is repeated at each step, so the morph stands still if the order of pages
    // changes under way.
    if (!prepared_ || !shouldPerformTransition()) return;
    ui::View::performWithoutAnimation([&] {
        if (auto page = tutorialPageView()) {
            updateMetricsForTransitioningView(*page->decorationView(), progress);
            // The width has just changed, and the radius depends on it.
            roundLikeThePhone(*page->decorationView());
        }
        if (auto picture = deviceShakeImageView.lock()) updateMetricsForTransitioningView(*picture, progress);
        updateTransitioningViewsAlphaForProgress(progress);
    });
}

void QRNReportTypeChooserTutorialPageTransition::transitionFinishedWithType(std::int32_t,
                                                                            QRNTutorialPageTransitionContext&) {
    // Finishing and cancelling end alike, since the borrowed views go home whichever page is
    // shown.
    cleanAfterTransition();
}

void QRNReportTypeChooserTutorialPageTransition::transitionCancelledWithType(std::int32_t,
                                                                             QRNTutorialPageTransitionContext&) {
    cleanAfterTransition();
}

void QRNReportTypeChooserTutorialPageTransition::cleanAfterTransition() {
    // Whatever was borrowed goes back, even when the pages around the chooser changed meanwhile.
    if (prepared_) {
        // These calls need the captured pointers, so they run before the pointers are cleared
        // below. A call without a preparation only drops references and touches no view.
        placeBackDeviceShakeImageView();
        placeBackDecorationView();
        animateCenterView();
    }
    prepared_ = false;
    transitionContext.reset();
    deviceShakeImageView.reset();
    deviceShakeImageViewParentView.reset();
}

void QRNReportTypeChooserTutorialPageTransition::placeBackDeviceShakeImageView() {
    auto picture = deviceShakeImageView.lock();
    auto parent = deviceShakeImageViewParentView.lock();
    if (!picture || !parent) return;
    picture->setAlpha(1);
    // Index 0 puts the picture back under the shadow, where setupImages first had it.
    parent->insertSubview(picture, 0);
    // The picture still has the size and centre of the last step. The shake view's layout works
    // both out anew from the container.
    if (auto shakeView = parent->superview()) {
        shakeView->setNeedsLayout();
        shakeView->layoutIfNeeded();
    }
}

void QRNReportTypeChooserTutorialPageTransition::placeBackDecorationView() {
    auto page = tutorialPageView();
    if (!page) return;
    auto frame = page->decorationView();
    frame->setAlpha(1);
    // The changes made for the transition are undone before the layout pass below, which should
    // meet an upright frame.
    frame->setTransform(gfx::AffineTransform());
    frame->setBackgroundColor(std::nullopt);
    frame->layer()->setCornerRadius(0);
    page->addSubview(frame);
    // addSubview has put the frame on top, where it would cover the centre view.
    if (page->centerView()) page->bringSubviewToFront(page->centerView());
    page->setNeedsLayout();
    page->layoutIfNeeded();
}

void QRNReportTypeChooserTutorialPageTransition::animateCenterView() {
    auto page = tutorialPageView();
    auto center = page ? page->centerView() : nullptr;
    if (!center) return;
    // The centre view has been invisible since the setup and fades in over half a second, after
    // the frame is back in place.
    ui::View::animateWithDuration(0.5, [center] { center->setAlpha(1); });
}

// ---- automatic changes ----

void QRNAutomaticTutorialTransitionCoordinator::performAutomaticTransitionForPageViewController(
    ui::PageViewController& pageViewController) {
    const auto& pages = pageViewController.viewControllers();
    auto from = pages.empty() ? nullptr : pages.front();
    performAutomaticTransitionForPageViewController(pageViewController,
                                                    viewControllerToTransitionFromViewController(from));
}

ui::ViewControllerPtr QRNAutomaticTutorialTransitionCoordinator::viewControllerToTransitionFromViewController(
    const ui::ViewControllerPtr& page) const {
    auto automatic = std::dynamic_pointer_cast<QRNAutomaticTutorialTransitioning>(page);
    // A page that names no successor gives null, which canPerformTransitionToViewController turns
    // down.
    if (!automatic) return nullptr;
    static const std::vector<ui::ViewControllerPtr> none;
    return automatic->viewControllerToTransitionAutomaticallyFromViewControllers(
        tutorialDataSource ? tutorialDataSource->viewControllers : none);
}

void QRNAutomaticTutorialTransitionCoordinator::performAutomaticTransitionForPageViewController(
    ui::PageViewController& pageViewController, const ui::ViewControllerPtr& target) {
    const auto& pages = pageViewController.viewControllers();
    auto from = pages.empty() ? nullptr : pages.front();
    // If the target is refused, nothing starts and the delegate gets no call, so a caller must not
    // count on one.
    if (canPerformTransitionToViewController(target, from))
        automaticTransitionForPageViewController(pageViewController, from, target);
}

bool QRNAutomaticTutorialTransitionCoordinator::canPerformTransitionToViewController(
    const ui::ViewControllerPtr& target, const ui::ViewControllerPtr& source) const {
    if (!target || target == source || !tutorialDataSource) return false;
    // The target has to be in the data source, because the direction is worked out from its index
    // there.
    return tutorialDataSource->indexOfViewController(target.get()) != QRNTutorialDataSource::NotFound;
}

ui::PageViewControllerNavigationDirection
QRNAutomaticTutorialTransitionCoordinator::transitionDirectionFromViewController(
    const ui::ViewControllerPtr& source, const ui::ViewControllerPtr& target) const {
    if (!tutorialDataSource) return ui::PageViewControllerNavigationDirection::Forward;
    std::size_t from = tutorialDataSource->indexOfViewController(source.get());
    std::size_t to = tutorialDataSource->indexOfViewController(target.get());
    // From index 0 to 1 is forward, from 1 to 0 reverse. If either page is not found, the result
    // is reverse as well.
    bool after = from != QRNTutorialDataSource::NotFound && to != QRNTutorialDataSource::NotFound && to > from;
    return after ? ui::PageViewControllerNavigationDirection::Forward
                 : ui::PageViewControllerNavigationDirection::Reverse;
}

void QRNAutomaticTutorialTransitionCoordinator::automaticTransitionForPageViewController(
    ui::PageViewController& pageViewController, const ui::ViewControllerPtr& source,
    const ui::ViewControllerPtr& target) {
    // A page container does not announce changes made in code, so the coordinator is told here. It
    // must happen before setViewControllers, while the old page is still the current one to
    // capture.
    if (transitionCoordinator) transitionCoordinator->willTransitionToViewControllers(pageViewController, {target});
    auto direction = transitionDirectionFromViewController(source, target);
    // Keeps a swipe from starting a second change during this one; the completion turns touches on
    // again.
    pageViewController.view()->setUserInteractionEnabled(false);
    std::weak_ptr<QRNAutomaticTutorialTransitionCoordinator> weakSelf =
        sharedAs<QRNAutomaticTutorialTransitionCoordinator>();
    std::weak_ptr<ui::PageViewController> weakContainer =
        std::static_pointer_cast<ui::PageViewController>(pageViewController.shared_from_this());
    // The completion holds the coordinator and the container weakly, so it keeps neither alive. It
    // holds the old page strongly, so that page still exists when the end is reported.
    pageViewController.setViewControllers({target}, direction, true, [weakSelf, weakContainer, source](bool) {
        auto self = weakSelf.lock();
        auto container = weakContainer.lock();
        if (!container) return;
        // The pages clean up before the delegate hears of the end, so the delegate finds the
        // borrowed views back in place.
        if (self && self->transitionCoordinator)
            self->transitionCoordinator->didTransitionFromViewControllers(*container, {source});
        if (self) {
            if (auto listener = self->delegate.lock())
                listener->automaticTutorialTransitionCoordinatorDidFinishTransition(*self);
        }
        // Runs even if this coordinator is gone by now; otherwise the container would stay deaf to
        // touches.
        container->view()->setUserInteractionEnabled(true);
    });
}

}  // namespace qrn
