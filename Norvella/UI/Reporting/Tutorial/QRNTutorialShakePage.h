#pragma once
// The tutorial's shake page: a caption, a phone rocking as if shaken (with its shadow and motion
// marks), a second caption; a real shake while the page is on screen moves the tutorial on. Its
// view, the orientation-aware layout with its portrait and landscape arrangements, the shake
// animation and the small step sequencer it runs on. Main thread only.

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Shake/QRNAccelerometerHandling.h"
#include "Norvella/UI/Presentation/QRNDispatcher.h"
#include "Norvella/UI/Reporting/Tutorial/QRNOrientationAwareLayout.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialProtocols.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

namespace qrn {

// Runs steps one after another, each when the previous one calls its "next"; then an optional
// final block. A pending step keeps the chain alive.
class QRNAnimationChain : public base::Object {
public:
    using Next = std::function<void()>;
    using LinkBlock = std::shared_ptr<std::function<void(Next next)>>;

    static LinkBlock link(std::function<void(Next next)> block) {
        return std::make_shared<std::function<void(Next)>>(std::move(block));
    }

    std::shared_ptr<QRNAnimationChain> startWithBlock(LinkBlock block);
    std::shared_ptr<QRNAnimationChain> continueWithBlock(LinkBlock block);
    // The block runs on the main queue that long after the last step; none runs nothing.
    std::shared_ptr<QRNAnimationChain> completeWithDelay(double delay, std::function<void()> block);
    void perform();
    void performNextLinkBlock();
    void performLinkBlock(const LinkBlock& block);

    std::deque<LinkBlock> blocksQueue;
    std::function<void()> chainCompletionBlock;
    std::shared_ptr<QRNDispatcher> dispatcher = std::make_shared<QRNDispatcher>();
};

// The loop of the shake page: three quick swings with the shadow stretching, a pause, again.
class QRNTutorialShakePageShakeAnimation : public base::Object {
public:
    static constexpr double RestAngle = -0.24434609527920614;
    static constexpr double SwingAngle = -3.14159265358979323846 / 32;
    static constexpr double SwingShadowStretch = 1.2;
    static constexpr double StepDuration = 0.2;
    static constexpr double CyclePause = 1.0;

    // Nothing while already running.
    void animateDeviceImage(const ui::ViewPtr& deviceView, const ui::ViewPtr& shadowView);
    void setupAnimations();
    void animateViewsToRotation(double angle, double scale, std::function<void()> completion);
    // The phone rests at the rest angle, the shadow unstretched; no further cycle runs.
    void stopAnimation();
    void removeAnimationsForView(ui::View& view);
    bool isRunning() const { return static_cast<bool>(shakeAnimation); }

    std::weak_ptr<ui::View> deviceView;
    std::weak_ptr<ui::View> shadowView;
    std::function<void()> shakeAnimation;

private:
    // Each start gets a new number; a cycle of an earlier start does nothing, so a stop and a
    // new start during one pause never leave two loops running.
    std::uint64_t generation_ = 0;
};

class QRNTutorialShakePageLayout;

class QRNTutorialShakePageView : public ui::View {
public:
    static di::Requirements injectionRequires();
    // Makes what injection did not give, adds the subviews and configures the layout.
    void awakeFromInjection();
    // Without an injector.
    static std::shared_ptr<QRNTutorialShakePageView> make();

    void setupTopLabel();
    void setupImages();
    void setupBottomLabel();
    void layoutSubviews() override;

    std::shared_ptr<QRNTutorialShakePageLayout> layout;
    std::shared_ptr<ui::Label> topLabel;
    std::shared_ptr<ui::Label> bottomLabel;
    std::shared_ptr<ui::ImageView> deviceImageView;
    std::shared_ptr<ui::View> deviceImageContainerView;
    std::shared_ptr<ui::ImageView> deviceShadowImageView;
    std::shared_ptr<ui::ImageView> annotationsImageView;
};

class QRNTutorialShakePageBaseLayout : public base::Object, public QRNLayout {
public:
    void configureView(ui::View& view) override;
    void layoutSubviews() override {}
    void layoutDeviceImageView();
    gfx::Size calculateDeviceImageSizeForContainerSize(gfx::Size containerSize) const;
    void layoutDeviceImageDecorationViews();
    gfx::Size calculateShadowSize() const;
    std::shared_ptr<QRNTutorialShakePageView> shakeTutorialView() const { return shakeTutorialView_.lock(); }

    double deviceShadowWidthRatio = 0.6;
    double deviceImageRelativeInset = 0.3;
    double topBottomLabelSpacing = 40;
    double deviceImageHeightRatio = 0.6;

private:
    std::weak_ptr<QRNTutorialShakePageView> shakeTutorialView_;
};

class QRNTutorialShakePagePortraitLayout : public QRNTutorialShakePageBaseLayout {
public:
    QRNTutorialShakePagePortraitLayout() { deviceImageHeightRatio = 0.3; }
    void layoutSubviews() override;
};

class QRNTutorialShakePageLandscapeLayout : public QRNTutorialShakePageBaseLayout {
public:
    QRNTutorialShakePageLandscapeLayout() { deviceImageHeightRatio = 0.6; }
    void layoutSubviews() override;
    void layoutLabels();
    void layoutDeviceImageViewContainer();
};

class QRNTutorialShakePageLayout : public QRNOrientationAwareLayout {
public:
    static di::Requirements injectionRequires() {
        return {di::property("factory", &QRNTutorialShakePageLayout::factory)};
    }
    void awakeFromInjection();
    std::shared_ptr<di::ObjectFactory> factory;
};

class QRNTutorialShakePageViewController : public ui::ViewController,
                                           public QRNAutomaticTutorialTransitioning,
                                           public QRNAccelerometerHandlerDelegate {
public:
    static di::Requirements injectionRequires();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    std::shared_ptr<QRNTutorialShakePageView> shakeView();

    void setTopLabelText();
    void setDeviceImage();
    void setBottomLabelText();

    void accelerometerHandlerReceivedShakeEvent(QRNAccelerometerHandling& handler) override;
    ui::ViewControllerPtr viewControllerToTransitionAutomaticallyFromViewControllers(
        const std::vector<ui::ViewControllerPtr>& viewControllers) override;

    std::weak_ptr<QRNTutorialShakePageDelegate> delegate;
    std::weak_ptr<ui::ViewController> nextTutorialViewController;
    std::shared_ptr<di::ObjectFactory> factory;
    std::shared_ptr<QRNStringsManager> stringsManager;
    std::shared_ptr<QRNTutorialShakePageShakeAnimation> animation;
    // Its own handler, apart from the SDK core's shake reporting.
    std::shared_ptr<QRNAccelerometerHandler> accelerometerHandler;
};

}  // namespace qrn
