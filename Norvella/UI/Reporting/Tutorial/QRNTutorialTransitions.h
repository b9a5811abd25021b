#pragma once
// The tutorial's page changes: the transition coordinator turns the page container's scroll
// position into a progress for the two pages that take part; the chooser page's transition morphs
// the shake page's tilted phone into the chooser page's phone frame and back; the automatic
// coordinator makes the tutorial's own changes (shake, chooser choice, page-indicator tap) with the
// container's animated change. Main thread only.

#include "Norvella/UI/Reporting/Tutorial/QRNTutorialProtocols.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/PageViewController.h"
#include "Platform/UIKit/ScrollView.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qrn {

class QRNTutorialDataSource;
class QRNTutorialPageView;

class QRNTutorialPageTransitionCoordinator : public base::Object,
                                             public ui::PageViewControllerDelegate,
                                             public ui::ScrollViewDelegate,
                                             public QRNTutorialPageTransitionContext {
public:
    ~QRNTutorialPageTransitionCoordinator() override;

    void registerForScrollEventsInPageViewController(ui::PageViewController& pageViewController);
    void willTransitionToViewControllers(ui::PageViewController& pageViewController,
                                         const std::vector<ui::ViewControllerPtr>& pendingViewControllers) override;
    void captureStateOfPageViewController(ui::PageViewController& pageViewController,
                                          const std::vector<ui::ViewControllerPtr>& viewControllers);
    // Both pages' views have exactly equal bounds.
    bool shouldStartTransition() const;
    void startTransition();
    // The platform has no key-value observing: a page whose view is not sized yet is prepared at
    // the first scroll event that finds it sized.
    void registerObserverForPresentedViewBounds();
    void unregisterObserverForPresentedViewBounds();
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    double calculateTransitionProgress(const ui::ScrollView& scrollView) const;
    void didTransitionFromViewControllers(ui::PageViewController& pageViewController,
                                          const std::vector<ui::ViewControllerPtr>& previousViewControllers);
    void cancelOngoingTransitions();
    void clearCapturedState();
    // The captured page when it takes part (adopts QRNTutorialPageTransitioning), else none.
    std::shared_ptr<QRNTutorialPageTransitioning> presentedViewControllerWithTransitioning() const;
    std::shared_ptr<QRNTutorialPageTransitioning> dismissedViewControllerWithTransitioning() const;

    // QRNTutorialPageTransitionContext
    ui::ViewControllerPtr viewControllerBeforeViewController(const ui::ViewControllerPtr& page) const override;
    ui::ViewControllerPtr viewControllerAfterViewController(const ui::ViewControllerPtr& page) const override;
    std::shared_ptr<ui::PageViewController> pageViewController() const override { return pageViewController_.lock(); }
    ui::ViewPtr containerView() const override { return containerView_.lock(); }
    ui::ViewControllerPtr presentedViewController() const override { return presented_.lock(); }
    ui::ViewControllerPtr dismissedViewController() const override { return dismissed_.lock(); }
    ui::ViewPtr observedView() const { return observedView_.lock(); }

private:
    std::weak_ptr<ui::View> containerView_;
    std::weak_ptr<ui::View> observedView_;
    std::weak_ptr<ui::ViewController> presented_;
    std::weak_ptr<ui::ViewController> dismissed_;
    std::weak_ptr<ui::PageViewController> pageViewController_;
    std::weak_ptr<ui::ScrollView> scrollView_;
    bool started_ = false;
};

class QRNReportTypeChooserTutorialPageViewController;

// -14 degrees, the shake animation's rest angle.
inline constexpr double QRNTutorialShakeRestAngle = -0.24434609527920614;

class QRNReportTypeChooserTutorialPageTransition : public base::Object, public QRNTutorialPageTransitioning {
public:
    void prepareForTransitionWithType(std::int32_t type, QRNTutorialPageTransitionContext& context) override;
    void transitionInProgress(double progress, std::int32_t type, QRNTutorialPageTransitionContext& context) override;
    void transitionFinishedWithType(std::int32_t type, QRNTutorialPageTransitionContext& context) override;
    void transitionCancelledWithType(std::int32_t type, QRNTutorialPageTransitionContext& context) override;

    void updateTransitionForViewMetricInfo();
    // Only between the shake page and the chooser page.
    bool shouldPerformTransition() const;
    ui::ViewControllerPtr shakeDeviceViewController() const;
    void captureDeviceShakeViewsForTransitioning();
    gfx::Size calculateShakeDeviceImageSize() const;
    void setupTransitionStates();
    void setupViewsForTransitioning();
    void setupViewForInitialState(ui::View& view);
    void updateMetricsForTransitioningView(ui::View& view, double progress);
    void updateTransitioningViewsAlphaForProgress(double progress);
    void cleanAfterTransition();
    void placeBackDeviceShakeImageView();
    void placeBackDecorationView();
    void animateCenterView();
    std::shared_ptr<QRNTutorialPageView> tutorialPageView() const;

    std::weak_ptr<QRNReportTypeChooserTutorialPageViewController> reportTypeChooserViewController;
    double initialRotation = 0, finalRotation = 0;
    gfx::Size initialSize, finalSize;
    gfx::Point initialCenter, finalCenter;
    std::weak_ptr<ui::ImageView> deviceShakeImageView;
    std::weak_ptr<ui::View> deviceShakeImageViewParentView;
    std::int32_t transitionType = 0;
    // The transition coordinator, while a transition runs.
    std::weak_ptr<base::Object> transitionContext;
    std::shared_ptr<QRNTutorialPageTransitionContext> context() const {
        return std::dynamic_pointer_cast<QRNTutorialPageTransitionContext>(transitionContext.lock());
    }

private:
    bool prepared_ = false;
};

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

    std::weak_ptr<QRNAutomaticTutorialTransitionCoordinatorDelegate> delegate;
    std::shared_ptr<QRNTutorialPageTransitionCoordinator> transitionCoordinator;
    std::shared_ptr<QRNTutorialDataSource> tutorialDataSource;
};

}  // namespace qrn
