#include "Norvella/UI/Presentation/QRNWindowAnimation.h"

#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/ViewController.h"

namespace qrn {

namespace {
// The durations and factors are single-precision values.
constexpr double JumpInDuration = 0.6f;
constexpr double DimDuration = 0.3f;
constexpr double FadeOutDuration = 0.2f;
constexpr double MoveOutDuration = 0.3f;
constexpr double JumpInSmallScale = 0.1f;
constexpr double JumpInLargeScale = 1.2f;
constexpr double JumpInKeyTime = 0.4f;
constexpr double FlashBeginTime = 0.3;
constexpr double FlashDuration = 0.3;

std::shared_ptr<ui::KeyframeAnimation> makeJumpIn(const ui::ViewPtr& rootView) {
    ui::Transform3D start = rootView ? rootView->layer()->transform() : ui::Transform3D::zero();
    auto jump = ui::KeyframeAnimation::withKeyPath("transform");
    jump->setValues({start.scaled(JumpInSmallScale, JumpInSmallScale, 1),
                     start.scaled(JumpInLargeScale, JumpInLargeScale, 1), start.scaled(1, 1, 1)});
    jump->setKeyTimes({0, JumpInKeyTime, 1});
    jump->setTimingFunctions({ui::MediaTimingFunction::named(ui::TimingFunctionEaseIn),
                              ui::MediaTimingFunction::named(ui::TimingFunctionEaseOut)});
    jump->setDuration(JumpInDuration);
    return jump;
}
}  // namespace

ui::ViewPtr QRNWindowAnimation::rootView() const {
    auto root = window_ ? window_->rootViewController() : nullptr;
    return root ? root->view() : nullptr;
}

void QRNWindowAnimation::hideWindowAndReleaseScreen() {
    if (!window_) return;
    window_->setHidden(true);
    window_->setRootViewController(nullptr);
}

ui::AnimationPtr QRNJumpInWindowAnimation::jumpInAnimation() { return makeJumpIn(rootView()); }

void QRNJumpInWindowAnimation::start() {
    auto view = rootView();
    if (!view) return;
    auto jump = jumpInAnimation();
    jump->setBeginTime(ui::currentMediaTime());
    view->layer()->addAnimation(jump, QRNShowAnimationKey);
}

ui::AnimationPtr QRNJumpInWindowAnimation_iPad::jumpInAnimation() {
    auto jump = makeJumpIn(rootView());
    jump->setDelegate(asDelegate());
    return jump;
}

ui::AnimationPtr QRNJumpInWindowAnimation_iPad::dimAnimation() {
    auto dim = ui::BasicAnimation::withKeyPath("backgroundColor");
    dim->setFillMode(ui::FillMode::Backwards);
    dim->setDuration(DimDuration);
    dim->setFromValue(gfx::Color::clearColor());
    return dim;
}

void QRNJumpInWindowAnimation_iPad::start() {
    double now = ui::currentMediaTime();
    auto jump = jumpInAnimation();
    auto dim = dimAnimation();
    jump->setBeginTime(now);
    dim->setBeginTime(now);
    if (auto view = rootView()) view->layer()->addAnimation(jump, QRNShowAnimationKey);
    if (window()) window()->layer()->addAnimation(dim, QRNShowAnimationKey);
}

ui::AnimationPtr QRNFlashWindowAnimation::flashAnimation() {
    auto flash = ui::BasicAnimation::withKeyPath("backgroundColor");
    flash->setFillMode(ui::FillMode::Backwards);
    flash->setBeginTime(FlashBeginTime);
    flash->setDuration(FlashDuration);
    flash->setFromValue(gfx::Color::whiteColor());
    auto group = ui::AnimationGroup::make();
    group->setAnimations({flash});
    group->setDuration(FlashBeginTime + FlashDuration);
    group->setDelegate(asDelegate());
    return group;
}

void QRNFlashWindowAnimation::start() {
    if (!window()) return;
    flashLayer_ = ui::Layer::make();
    flashLayer_->setBackgroundColor(gfx::Color::clearColor());
    flashLayer_->setFrame(window()->layer()->bounds());
    window()->layer()->addSublayer(flashLayer_);
    flashLayer_->addAnimation(flashAnimation(), QRNShowAnimationKey);
}

void QRNFlashWindowAnimation::animationDidStop(ui::Animation& /*animation*/, bool /*finished*/) {
    if (flashLayer_) flashLayer_->removeFromSuperlayer();
}

ui::AnimationPtr QRNFadeOutWindowAnimation::fadeInAnimation() {
    window()->layer()->setOpacity(0);
    auto fade = ui::BasicAnimation::withKeyPath("opacity");
    fade->setFromValue(1.0);
    fade->setDuration(FadeOutDuration);
    fade->setDelegate(asDelegate());
    return fade;
}

void QRNFadeOutWindowAnimation::start() {
    if (!window()) return;
    window()->layer()->addAnimation(fadeInAnimation(), QRNHideAnimationKey);
}

void QRNFadeOutWindowAnimation::animationDidStop(ui::Animation& /*animation*/, bool /*finished*/) {
    window()->layer()->setOpacity(1);
    hideWindowAndReleaseScreen();
}

ui::AnimationPtr QRNMoveOutWindowAnimation::moveOutAnimation() {
    auto layer = window()->layer();
    originalPosition_ = layer->position();
    gfx::Size size = window()->bounds().size;
    gfx::Point target = originalPosition_;
    switch (ui::Application::shared().statusBarOrientation()) {
        case ui::InterfaceOrientation::LandscapeRight: target.x -= size.width; break;
        case ui::InterfaceOrientation::LandscapeLeft: target.x += size.width; break;
        case ui::InterfaceOrientation::PortraitUpsideDown: target.y -= size.height; break;
        default: target.y += size.height; break;
    }
    layer->setPosition(target);
    auto move = ui::BasicAnimation::withKeyPath("position");
    move->setFromValue(originalPosition_);
    move->setDuration(MoveOutDuration);
    move->setDelegate(asDelegate());
    return move;
}

void QRNMoveOutWindowAnimation::start() {
    if (!window()) return;
    window()->layer()->addAnimation(moveOutAnimation(), QRNHideAnimationKey);
}

void QRNMoveOutWindowAnimation::animationDidStop(ui::Animation& /*animation*/, bool /*finished*/) {
    window()->layer()->setPosition(originalPosition_);
    hideWindowAndReleaseScreen();
}

}  // namespace qrn
