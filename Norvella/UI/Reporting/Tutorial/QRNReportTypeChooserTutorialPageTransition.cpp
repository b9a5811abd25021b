/*
 * Morphs the shake page's device picture into the chooser page's phone frame, or back, as the user
 * moves between the two pages. Preparing captures the picture, works out the start and end states
 * and moves both views into the transition's container. Progress then interpolates size, centre
 * and rotation while the two views cross-fade. Finishing or cancelling returns both views to their
 * own pages and fades the chooser's centre view in, so each successful preparation has to be
 * followed by one of these.
 */
#include "Norvella/UI/Reporting/Tutorial/QRNReportTypeChooserTutorialPageTransition.h"

#include "Norvella/UI/Reporting/Tutorial/QRNTutorialArtwork.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialDemoPages.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialPageView.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialShakePage.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialShakePageView.h"
#include "Norvella/Utility/Categories/UIView+QRNLayout.h"
#include "Platform/Foundation/ThreadChecks.h"

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {
// The chooser's colour behind the moving frame stays within the phone's rounded outline.
void roundLikeThePhone(ui::View& frame) {
    // The radius follows the current width: at half of QRNTutorialPhoneFrameWidth it is half of
    // QRNTutorialPhoneFrameCornerRadius. It therefore has to be set again after each size change.
    frame.layer()->setCornerRadius(QRNTutorialPhoneFrameCornerRadius * frame.bounds().size.width /
                                   QRNTutorialPhoneFrameWidth);
}
}  // namespace

std::shared_ptr<QRNTutorialPageView> QRNReportTypeChooserTutorialPageTransition::tutorialPageView() const {
    base::assertMainThread();
    auto page = reportTypeChooserViewController.lock();
    return page ? page->tutorialPageView() : nullptr;
}

void QRNReportTypeChooserTutorialPageTransition::prepareForTransitionWithType(
    std::int32_t type, QRNTutorialPageTransitionContext& context) {
    base::assertMainThread();
    transitionType = type;
    // The context arrives as a plain interface, so it is cast to base::Object to get a weak
    // reference. A context of another kind leaves the reference empty.
    auto* object = dynamic_cast<base::Object*>(&context);
    transitionContext = object ? object->weakAs<base::Object>() : std::weak_ptr<base::Object>();
    if (auto view = tutorialPageView()) {
        // The layout is forced now because the frame's centre and bounds are read below as one end
        // of the movement.
        view->setNeedsLayout();
        view->layoutIfNeeded();
    }
    updateTransitionForViewMetricInfo();
}

void QRNReportTypeChooserTutorialPageTransition::updateTransitionForViewMetricInfo() {
    base::assertMainThread();
    if (!shouldPerformTransition()) return;
    captureDeviceShakeViewsForTransitioning();
    // The capture leaves the picture empty when the neighbouring page is not a shake page; then no
    // view is moved.
    if (!deviceShakeImageView.lock() || !tutorialPageView()) return;
    setupTransitionStates();
    setupViewsForTransitioning();
}

bool QRNReportTypeChooserTutorialPageTransition::shouldPerformTransition() const {
    base::assertMainThread();
    auto ctx = context();
    auto page = reportTypeChooserViewController.lock();
    auto shake = shakeDeviceViewController();
    // The effect applies only while the shake page comes directly before the chooser.
    return ctx && page && shake && ctx->viewControllerBeforeViewController(page) == shake;
}

ui::ViewControllerPtr QRNReportTypeChooserTutorialPageTransition::shakeDeviceViewController() const {
    base::assertMainThread();
    auto ctx = context();
    if (!ctx) return nullptr;
    // The shake page is the one leaving when the chooser is presented and the one arriving when it
    // is dismissed. Other types give null, which rules the transition out.
    if (transitionType == QRNTutorialTransitionPresented) return ctx->dismissedViewController();
    if (transitionType == QRNTutorialTransitionDismissed) return ctx->presentedViewController();
    return nullptr;
}

void QRNReportTypeChooserTutorialPageTransition::captureDeviceShakeViewsForTransitioning() {
    base::assertMainThread();
    auto shake = std::dynamic_pointer_cast<QRNTutorialShakePageViewController>(shakeDeviceViewController());
    if (!shake) return;
    auto picture = shake->shakeView()->deviceImageView;
    deviceShakeImageView = picture;
    // The parent is remembered here because moving the picture into the container takes it out of
    // that parent, and the way back needs it.
    deviceShakeImageViewParentView = picture->superview();
}

gfx::Size QRNReportTypeChooserTutorialPageTransition::calculateShakeDeviceImageSize() const {
    base::assertMainThread();
    auto picture = deviceShakeImageView.lock();
    if (!picture || !picture->image()) return {};
    double h = picture->bounds().size.height;
    gfx::Size own = picture->image()->size();
    if (own.height <= 0) return {};
    // The width comes from the image's proportions, not from the view. With a view 200 high and an
    // image of 300 by 600, the result is 100 by 200.
    return {h * own.width / own.height, h};
}

void QRNReportTypeChooserTutorialPageTransition::setupTransitionStates() {
    base::assertMainThread();
    auto page = tutorialPageView();
    auto parent = deviceShakeImageViewParentView.lock();
    if (!page || !parent) return;
    const auto& frame = *page->decorationView();
    gfx::Point shakeCenter = parent->center();
    gfx::Point frameCenter = frame.center();
    gfx::Size shakeSize = calculateShakeDeviceImageSize();
    gfx::Size frameSize = frame.bounds().size;
    // Dismissing uses the same two states with start and end swapped. The shake end takes the
    // centre of the picture's parent, not that of the picture itself.
    bool presented = transitionType == QRNTutorialTransitionPresented;
    initialRotation = presented ? QRNTutorialShakeRestAngle : 0;
    finalRotation = presented ? 0 : QRNTutorialShakeRestAngle;
    initialCenter = presented ? shakeCenter : frameCenter;
    finalCenter = presented ? frameCenter : shakeCenter;
    initialSize = presented ? shakeSize : frameSize;
    finalSize = presented ? frameSize : shakeSize;
}

void QRNReportTypeChooserTutorialPageTransition::setupViewForInitialState(ui::View& view) {
    base::assertMainThread();
    view.setTransform(gfx::AffineTransform::makeRotation(initialRotation));
    view.setCenter(initialCenter);
    qrn_setSize(view, initialSize);
}

void QRNReportTypeChooserTutorialPageTransition::setupViewsForTransitioning() {
    base::assertMainThread();
    auto ctx = context();
    auto container = ctx ? ctx->containerView() : nullptr;
    auto page = tutorialPageView();
    auto picture = deviceShakeImageView.lock();
    if (!container || !page || !picture) return;
    auto frame = page->decorationView();
    ui::View::performWithoutAnimation([&] {
        // Adding the views here takes them out of their pages. The picture goes in second and so
        // lies above the frame, and both start from the same geometry so that they overlap as one
        // object.
        container->addSubview(frame);
        container->addSubview(picture);
        setupViewForInitialState(*frame);
        setupViewForInitialState(*picture);
        if (page->centerView()) {
            // The frame takes over the colour of the centre view, which is hidden until the
            // transition ends.
            frame->setBackgroundColor(page->centerView()->backgroundColor());
            page->centerView()->setAlpha(0);
        }
        roundLikeThePhone(*frame);
    });
    // From here on the views are borrowed: progress updates are accepted, and cleaning up must put
    // the views back.
    prepared_ = true;
    updateTransitioningViewsAlphaForProgress(0);
}

void QRNReportTypeChooserTutorialPageTransition::updateMetricsForTransitioningView(ui::View& view, double p) {
    base::assertMainThread();
    // Each value is interpolated linearly: a width going from 100 to 200 is 125 at p = 0.25.
    qrn_setSize(view, {initialSize.width + (finalSize.width - initialSize.width) * p,
                       initialSize.height + (finalSize.height - initialSize.height) * p});
    view.setCenter({initialCenter.x + (finalCenter.x - initialCenter.x) * p,
                    initialCenter.y + (finalCenter.y - initialCenter.y) * p});
    view.setTransform(gfx::AffineTransform::makeRotation(initialRotation + (finalRotation - initialRotation) * p));
}

void QRNReportTypeChooserTutorialPageTransition::updateTransitioningViewsAlphaForProgress(double p) {
    base::assertMainThread();
    auto page = tutorialPageView();
    auto picture = deviceShakeImageView.lock();
    bool presented = transitionType == QRNTutorialTransitionPresented;
    // The two alphas add up to 1. When presenting at p = 0.25, the frame has 0.25 and the picture
    // 0.75; dismissing swaps them.
    if (page) page->decorationView()->setAlpha(presented ? p : 1 - p);
    if (picture) picture->setAlpha(presented ? 1 - p : p);
}

void QRNReportTypeChooserTutorialPageTransition::transitionInProgress(double progress, std::int32_t,
                                                                      QRNTutorialPageTransitionContext&) {
    base::assertMainThread();
    // The neighbours are checked again on each update, since the pages may have changed after
    // preparing.
    if (!prepared_ || !shouldPerformTransition()) return;
    ui::View::performWithoutAnimation([&] {
        if (auto page = tutorialPageView()) {
            updateMetricsForTransitioningView(*page->decorationView(), progress);
            roundLikeThePhone(*page->decorationView());
        }
        if (auto picture = deviceShakeImageView.lock()) updateMetricsForTransitioningView(*picture, progress);
        updateTransitioningViewsAlphaForProgress(progress);
    });
}

void QRNReportTypeChooserTutorialPageTransition::transitionFinishedWithType(std::int32_t,
                                                                            QRNTutorialPageTransitionContext&) {
    base::assertMainThread();
    cleanAfterTransition();
}

void QRNReportTypeChooserTutorialPageTransition::transitionCancelledWithType(std::int32_t,
                                                                             QRNTutorialPageTransitionContext&) {
    base::assertMainThread();
    // A cancelled transition ends just like a finished one, because in both cases each view
    // belongs back on its own page.
    cleanAfterTransition();
}

void QRNReportTypeChooserTutorialPageTransition::cleanAfterTransition() {
    base::assertMainThread();
    // Whatever was borrowed goes back, even when the pages around the chooser changed meanwhile.
    if (prepared_) {
        placeBackDeviceShakeImageView();
        placeBackDecorationView();
        animateCenterView();
    }
    // Cleared only after the views are back, since putting the picture back needs these
    // references. A second call then finds nothing borrowed and moves no view.
    prepared_ = false;
    transitionContext.reset();
    deviceShakeImageView.reset();
    deviceShakeImageViewParentView.reset();
}

void QRNReportTypeChooserTutorialPageTransition::placeBackDeviceShakeImageView() {
    base::assertMainThread();
    auto picture = deviceShakeImageView.lock();
    auto parent = deviceShakeImageViewParentView.lock();
    if (!picture || !parent) return;
    picture->setAlpha(1);
    // Index 0 puts the picture behind its siblings.
    parent->insertSubview(picture, 0);
    if (auto shakeView = parent->superview()) {
        shakeView->setNeedsLayout();
        shakeView->layoutIfNeeded();
    }
}

void QRNReportTypeChooserTutorialPageTransition::placeBackDecorationView() {
    base::assertMainThread();
    auto page = tutorialPageView();
    if (!page) return;
    auto frame = page->decorationView();
    frame->setAlpha(1);
    // The rotation is undone before the layout pass below, so the page arranges an upright frame.
    // The colour and corner radius set for the transition go as well.
    frame->setTransform(gfx::AffineTransform());
    frame->setBackgroundColor(std::nullopt);
    frame->layer()->setCornerRadius(0);
    page->addSubview(frame);
    // Adding the frame put it on top, so the centre view has to be raised again or the frame would
    // cover it.
    if (page->centerView()) page->bringSubviewToFront(page->centerView());
    page->setNeedsLayout();
    page->layoutIfNeeded();
}

void QRNReportTypeChooserTutorialPageTransition::animateCenterView() {
    base::assertMainThread();
    auto page = tutorialPageView();
    auto center = page ? page->centerView() : nullptr;
    if (!center) return;
    // Preparing set this alpha to 0, so without this step the centre view would stay invisible.
    ui::View::animateWithDuration(0.5, [center] { center->setAlpha(1); });
}

}  // namespace qrn
