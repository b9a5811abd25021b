#include "Norvella/UI/Reporting/Tutorial/QRNTutorialShakePage.h"

#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialArtwork.h"
#include "Norvella/Utility/Categories/NSMutableAttributedString+QRNAdditions.h"
#include "Norvella/Utility/Categories/UILabel+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIView+QRNLayout.h"
#include "Platform/Foundation/Text.h"

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {
double shakePageRound(double value) { return static_cast<double>(std::round(static_cast<float>(value))); }

std::string shakePageText(const std::shared_ptr<QRNStringsManager>& strings, const std::string& key) {
    return strings ? strings->localizedString(key) : QRNLocalizedString(key);
}
}  // namespace

// ---- animation chain ----

std::shared_ptr<QRNAnimationChain> QRNAnimationChain::startWithBlock(LinkBlock block) {
    blocksQueue.push_back(std::move(block));
    return sharedAs<QRNAnimationChain>();
}

std::shared_ptr<QRNAnimationChain> QRNAnimationChain::continueWithBlock(LinkBlock block) {
    return startWithBlock(std::move(block));
}

std::shared_ptr<QRNAnimationChain> QRNAnimationChain::completeWithDelay(double delay, std::function<void()> block) {
    std::weak_ptr<QRNAnimationChain> weak = sharedAs<QRNAnimationChain>();
    chainCompletionBlock = [weak, delay, block = std::move(block)] {
        auto chain = weak.lock();
        if (!chain || !block) return;
        chain->dispatcher->dispatchAfter(delay, block);
    };
    return sharedAs<QRNAnimationChain>();
}

void QRNAnimationChain::perform() { performNextLinkBlock(); }

void QRNAnimationChain::performNextLinkBlock() {
    if (blocksQueue.empty()) {
        if (chainCompletionBlock) chainCompletionBlock();
        return;
    }
    LinkBlock first = blocksQueue.front();
    std::erase(blocksQueue, first);
    performLinkBlock(first);
}

void QRNAnimationChain::performLinkBlock(const LinkBlock& block) {
    if (!block || !*block) return;
    auto self = sharedAs<QRNAnimationChain>();
    (*block)([self] { self->performNextLinkBlock(); });
}

// ---- shake animation ----

void QRNTutorialShakePageShakeAnimation::animateDeviceImage(const ui::ViewPtr& device, const ui::ViewPtr& shadow) {
    if (shakeAnimation) return;
    deviceView = device;
    shadowView = shadow;
    setupAnimations();
    shakeAnimation();
}

void QRNTutorialShakePageShakeAnimation::setupAnimations() {
    std::weak_ptr<QRNTutorialShakePageShakeAnimation> weak = sharedAs<QRNTutorialShakePageShakeAnimation>();
    const std::uint64_t generation = ++generation_;
    shakeAnimation = [weak, generation] {
        auto chain = std::make_shared<QRNAnimationChain>();
        for (int step = 0; step < 6; ++step) {
            bool swing = step % 2 == 0;
            chain->continueWithBlock(QRNAnimationChain::link([weak, generation, swing](QRNAnimationChain::Next next) {
                auto self = weak.lock();
                if (!self || self->generation_ != generation) return next();
                self->animateViewsToRotation(swing ? SwingAngle : RestAngle, swing ? SwingShadowStretch : 1.0, next);
            }));
        }
        chain->completeWithDelay(CyclePause, [weak, generation] {
            auto self = weak.lock();
            if (self && self->shakeAnimation && self->generation_ == generation) self->shakeAnimation();
        });
        chain->perform();
    };
}

void QRNTutorialShakePageShakeAnimation::animateViewsToRotation(double angle, double scale,
                                                                std::function<void()> completion) {
    auto device = deviceView.lock();
    auto shadow = shadowView.lock();
    if (!device && !shadow) {
        if (completion) completion();
        return;
    }
    ui::View::animateWithDuration(
        StepDuration,
        [device, shadow, angle, scale] {
            if (device) device->setTransform(gfx::AffineTransform::makeRotation(angle));
            if (shadow) shadow->setTransform(gfx::AffineTransform::makeScale(scale, 1.0));
        },
        [completion](bool) {
            if (completion) completion();
        });
}

void QRNTutorialShakePageShakeAnimation::stopAnimation() {
    shakeAnimation = nullptr;
    ++generation_;
    auto device = deviceView.lock();
    auto shadow = shadowView.lock();
    if (device) removeAnimationsForView(*device);
    if (shadow) removeAnimationsForView(*shadow);
    if (device) device->setTransform(gfx::AffineTransform::makeRotation(RestAngle));
    deviceView.reset();
    shadowView.reset();
}

void QRNTutorialShakePageShakeAnimation::removeAnimationsForView(ui::View& view) {
    view.layer()->removeAllAnimations();
    view.setTransform(gfx::AffineTransform());
}

// ---- view ----

di::Requirements QRNTutorialShakePageView::injectionRequires() {
    using V = QRNTutorialShakePageView;
    return {di::property("layout", &V::layout),
            di::property("topLabel", &V::topLabel),
            di::property("bottomLabel", &V::bottomLabel),
            di::property("deviceImageView", &V::deviceImageView),
            di::property("deviceImageContainerView", &V::deviceImageContainerView),
            di::property("deviceShadowImageView", &V::deviceShadowImageView),
            di::property("annotationsImageView", &V::annotationsImageView)};
}

std::shared_ptr<QRNTutorialShakePageView> QRNTutorialShakePageView::make() {
    auto view = std::make_shared<QRNTutorialShakePageView>();
    view->awakeFromInjection();
    return view;
}

void QRNTutorialShakePageView::awakeFromInjection() {
    if (!layout) {
        layout = std::make_shared<QRNTutorialShakePageLayout>();
        layout->awakeFromInjection();
    }
    if (!topLabel) topLabel = std::make_shared<ui::Label>();
    if (!bottomLabel) bottomLabel = std::make_shared<ui::Label>();
    if (!deviceImageView) deviceImageView = std::make_shared<ui::ImageView>();
    if (!deviceImageContainerView) deviceImageContainerView = ui::View::make();
    if (!deviceShadowImageView) deviceShadowImageView = std::make_shared<ui::ImageView>();
    if (!annotationsImageView) annotationsImageView = std::make_shared<ui::ImageView>();
    setupTopLabel();
    setupImages();
    setupBottomLabel();
    layout->configureView(*this);
}

namespace {
void shakePageStyleLabel(ui::Label& label, double minimumFontSize) {
    label.setTextAlignment(gfx::TextAlignment::Center);
    label.setTextColor(gfx::Color::blackColor());
    if (auto theme = QRNThemeManager::currentTheme()) label.setFont(theme->hintLightFontWithSize(27));
    label.setBackgroundColor(gfx::Color::clearColor());
    label.setNumberOfLines(0);
    qrn_setMinimumFontSize(label, minimumFontSize, 0.5);
}
}  // namespace

void QRNTutorialShakePageView::setupTopLabel() {
    shakePageStyleLabel(*topLabel, 14);
    addSubview(topLabel);
}

void QRNTutorialShakePageView::setupBottomLabel() {
    shakePageStyleLabel(*bottomLabel, 10);
    addSubview(bottomLabel);
}

void QRNTutorialShakePageView::setupImages() {
    deviceImageView->setAutoresizingMask(ui::ViewAutoresizingNone);
    deviceImageContainerView->addSubview(deviceImageView);
    deviceImageContainerView->setClipsToBounds(false);
    deviceImageContainerView->setAutoresizesSubviews(false);
    addSubview(deviceImageContainerView);
    deviceImageContainerView->addSubview(deviceShadowImageView);
    addSubview(annotationsImageView);
}

void QRNTutorialShakePageView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (layout) layout->layoutSubviews();
}

// ---- layouts ----

void QRNTutorialShakePageBaseLayout::configureView(ui::View& view) {
    if (auto page = std::dynamic_pointer_cast<QRNTutorialShakePageView>(view.shared_from_this()))
        shakeTutorialView_ = page;
}

gfx::Size QRNTutorialShakePageBaseLayout::calculateDeviceImageSizeForContainerSize(gfx::Size containerSize) const {
    auto view = shakeTutorialView();
    auto image = view ? view->deviceImageView->image() : nullptr;
    gfx::Size size = image ? image->size() : gfx::Size{};
    if (size.height <= 0) return {};
    double height = shakePageRound((1 - deviceImageRelativeInset) * containerSize.height);
    return {shakePageRound(size.width / size.height * height), height};
}

void QRNTutorialShakePageBaseLayout::layoutDeviceImageView() {
    auto view = shakeTutorialView();
    if (!view) return;
    gfx::Size container = qrn_size(*view->deviceImageContainerView);
    qrn_setSize(*view->deviceImageView, calculateDeviceImageSizeForContainerSize(container));
    view->deviceImageView->setCenter({container.width / 2, container.height / 2});
}

gfx::Size QRNTutorialShakePageBaseLayout::calculateShadowSize() const {
    auto view = shakeTutorialView();
    auto image = view ? view->deviceShadowImageView->image() : nullptr;
    gfx::Size size = image ? image->size() : gfx::Size{};
    if (size.width <= 0) return {};
    double width = shakePageRound(qrn_width(*view->deviceImageContainerView) * deviceShadowWidthRatio);
    return {width, shakePageRound(size.height / size.width * width)};
}

void QRNTutorialShakePageBaseLayout::layoutDeviceImageDecorationViews() {
    auto view = shakeTutorialView();
    if (!view) return;
    auto& container = *view->deviceImageContainerView;
    // The container itself is never transformed, so its frame is its box.
    view->annotationsImageView->setFrame(container.frame());
    gfx::Size shadow = calculateShadowSize();
    qrn_setSize(*view->deviceShadowImageView, shadow);
    qrn_setOrigin(*view->deviceShadowImageView,
                  {shakePageRound((qrn_width(container) - shadow.width) / 2), qrn_height(container)});
}

void QRNTutorialShakePagePortraitLayout::layoutSubviews() {
    auto view = shakeTutorialView();
    if (!view) return;
    double W = view->bounds().size.width, H = view->bounds().size.height;
    double T = shakePageRound(0.15 * H), B = shakePageRound(0.10 * H), S = shakePageRound(0.08 * H);
    double D = shakePageRound(H * deviceImageHeightRatio);
    double room = std::max(0.0, H - (B + (T + (S + S + D))));
    gfx::Size top = qrn_textSizeConstrainedToSize(*view->topLabel, {W, room});
    top.height = std::min(top.height, room);
    double left = std::max(0.0, room - top.height);
    gfx::Size bottom = qrn_textSizeConstrainedToSize(*view->bottomLabel, {W, left});
    bottom.height = std::min(bottom.height, left);
    qrn_setSize(*view->topLabel, top);
    qrn_setSize(*view->deviceImageContainerView, {D, D});
    qrn_setSize(*view->bottomLabel, bottom);
    for (const ui::ViewPtr& v :
         {ui::ViewPtr(view->topLabel), view->deviceImageContainerView, ui::ViewPtr(view->bottomLabel)})
        qrn_centerHorizontallyInParent(*v);
    qrn_linearVerticalLayoutForViews(*view, {view->topLabel, view->deviceImageContainerView, view->bottomLabel}, T, S);
    layoutDeviceImageView();
    layoutDeviceImageDecorationViews();
}

void QRNTutorialShakePageLandscapeLayout::layoutSubviews() {
    layoutLabels();
    layoutDeviceImageViewContainer();
    layoutDeviceImageView();
    layoutDeviceImageDecorationViews();
}

void QRNTutorialShakePageLandscapeLayout::layoutLabels() {
    auto view = shakeTutorialView();
    if (!view) return;
    double W = view->bounds().size.width, H = view->bounds().size.height;
    double M = shakePageRound(0.5 * W);
    gfx::Size top = qrn_textSizeConstrainedToSize(*view->topLabel, {M, H});
    gfx::Size bottom = qrn_textSizeConstrainedToSize(*view->bottomLabel, {M, H});
    qrn_setSize(*view->topLabel, top);
    qrn_setSize(*view->bottomLabel, bottom);
    double group = top.height + topBottomLabelSpacing + bottom.height;
    double y = shakePageRound((H - group) / 2);
    qrn_setOrigin(*view->topLabel, {shakePageRound((M - top.width) / 2), y});
    qrn_setOrigin(*view->bottomLabel, {shakePageRound((M - bottom.width) / 2), y + top.height + topBottomLabelSpacing});
}

void QRNTutorialShakePageLandscapeLayout::layoutDeviceImageViewContainer() {
    auto view = shakeTutorialView();
    if (!view) return;
    double W = view->bounds().size.width, H = view->bounds().size.height;
    double D = shakePageRound(H * deviceImageHeightRatio);
    auto& container = *view->deviceImageContainerView;
    qrn_setSize(container, {D, D});
    qrn_setOrigin(container, {W - std::floor((0.5 * W - D) / 2) - D, shakePageRound((H - D) / 2)});
}

void QRNTutorialShakePageLayout::awakeFromInjection() {
    auto portrait = factory ? factory->getObject<QRNTutorialShakePagePortraitLayout>() : nullptr;
    auto landscape = factory ? factory->getObject<QRNTutorialShakePageLandscapeLayout>() : nullptr;
    portraitLayout = portrait ? portrait : std::make_shared<QRNTutorialShakePagePortraitLayout>();
    landscapeLayout = landscape ? landscape : std::make_shared<QRNTutorialShakePageLandscapeLayout>();
}

// ---- page controller ----

di::Requirements QRNTutorialShakePageViewController::injectionRequires() {
    using C = QRNTutorialShakePageViewController;
    return {di::property("factory", &C::factory), di::property("stringsManager", &C::stringsManager),
            di::property("animation", &C::animation), di::property("accelerometerHandler", &C::accelerometerHandler)};
}

void QRNTutorialShakePageViewController::loadView() {
    auto view = factory ? factory->getObject<QRNTutorialShakePageView>() : nullptr;
    setView(view ? view : QRNTutorialShakePageView::make());
}

std::shared_ptr<QRNTutorialShakePageView> QRNTutorialShakePageViewController::shakeView() {
    return std::dynamic_pointer_cast<QRNTutorialShakePageView>(view());
}

void QRNTutorialShakePageViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTopLabelText();
    setDeviceImage();
    setBottomLabelText();
    if (accelerometerHandler) accelerometerHandler->turnOnAccelerometer();
}

void QRNTutorialShakePageViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    auto view = shakeView();
    if (!animation) animation = std::make_shared<QRNTutorialShakePageShakeAnimation>();
    animation->animateDeviceImage(view->deviceImageView, view->deviceShadowImageView);
    if (accelerometerHandler) accelerometerHandler->setDelegate(weakAs<QRNAccelerometerHandlerDelegate>());
}

void QRNTutorialShakePageViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (animation) animation->stopAnimation();
    if (accelerometerHandler) accelerometerHandler->setDelegate({});
}

void QRNTutorialShakePageViewController::setTopLabelText() {
    shakeView()->topLabel->setText(shakePageText(stringsManager, "How to report\nbugs or feedback?"));
}

void QRNTutorialShakePageViewController::setDeviceImage() {
    auto view = shakeView();
    view->deviceImageView->setImage(QRNTutorialImageNamed("tutorialShakeIphoneImage"));
    view->deviceImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    view->annotationsImageView->setImage(QRNTutorialImageNamed("tutorialShakeAnnotationsImage"));
    view->annotationsImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    view->deviceShadowImageView->setImage(QRNTutorialImageNamed("tutorialShakeDeviceShadowImage"));
    view->deviceShadowImageView->setContentMode(ui::ContentMode::ScaleToFill);
}

void QRNTutorialShakePageViewController::setBottomLabelText() {
    auto view = shakeView();
    std::string text = shakePageText(stringsManager, "It's very simple.\nFirst - shake your\ndevice.");
    std::string emphasis = shakePageText(stringsManager, "shake your\ndevice.");
    gfx::AttributedString attributed(text);
    auto at = text.find(emphasis);
    auto theme = QRNThemeManager::currentTheme();
    if (at != std::string::npos && !emphasis.empty() && theme) {
        base::TextRange range{base::utf16OffsetFromUTF8(text, at), base::utf16Length(emphasis)};
        qrn_setFont(attributed, theme->hintMediumFontWithSize(21), range);
    }
    qrn_setAttributedText(*view->bottomLabel, attributed);
}

void QRNTutorialShakePageViewController::accelerometerHandlerReceivedShakeEvent(QRNAccelerometerHandling&) {
    auto self = std::static_pointer_cast<QRNTutorialShakePageViewController>(shared_from_this());
    if (auto listener = delegate.lock()) listener->tutorialShakePageViewControllerDidReceiveShakeGesture(*self);
}

ui::ViewControllerPtr QRNTutorialShakePageViewController::viewControllerToTransitionAutomaticallyFromViewControllers(
    const std::vector<ui::ViewControllerPtr>&) {
    return nextTutorialViewController.lock();
}

}  // namespace qrn
