#pragma once
// The chooser page's transition: morphs the shake page's tilted phone into the chooser page's phone
// frame and back as the pages change. Main thread only.

#include "Norvella/UI/Reporting/Tutorial/QRNTutorialProtocols.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/ViewController.h"

#include <cstdint>
#include <memory>

namespace qrn {

class QRNReportTypeChooserTutorialPageViewController;
class QRNTutorialPageView;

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

}  // namespace qrn
