/*
 * Brings an overlay window in and out through layer animations. A start method builds its
 * animation, names this object as delegate and adds the result to a layer under the style's show
 * or hide key. The closing animations first set the layer to its end value and animate from the
 * old one. When the stop callback arrives, finish() restores the layer, hides the window and drops
 * its root controller, unless cancel() came first.
 */
#include "Platform/Components/OverlayWindow/WindowAnimation.h"

#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/ViewController.h"

namespace overlay {

namespace {
// The durations and factors are single-precision values.
constexpr double JumpInDuration = 0.6f;
constexpr double DimDuration = 0.3f;
constexpr double FadeDuration = 0.2f;
constexpr double MoveOutDuration = 0.3f;
constexpr double JumpInSmallScale = 0.1f;
constexpr double JumpInLargeScale = 1.2f;
constexpr double JumpInKeyTime = 0.4f;
}  // namespace

ui::ViewPtr WindowAnimation::rootView() const {
    base::assertMainThread();
    auto root = window_ ? window_->rootViewController() : nullptr;
    return root ? root->view() : nullptr;
}

void WindowAnimation::hideWindowAndReleaseScreen() {
    if (!window_) return;
    // Hidden before the controller goes, so the window is never visible without its screen.
    window_->setHidden(true);
    window_->setRootViewController(nullptr);
}

ui::AnimationPtr JumpInWindowAnimation::jumpInAnimation() {
    auto view = rootView();
    // Without a root view the values come from a zero transform, but then neither start method
    // adds the jump to a layer.
    ui::Transform3D start = view ? view->layer()->transform() : ui::Transform3D::zero();
    auto jump = ui::KeyframeAnimation::withKeyPath("transform");
    // Each scale multiplies the transform the view already has, so the jump ends exactly on the
    // layer's own value and nothing needs setting afterwards.
    jump->setValues({start.scaled(JumpInSmallScale, JumpInSmallScale, 1),
                     start.scaled(JumpInLargeScale, JumpInLargeScale, 1), start.scaled(1, 1, 1)});
    // Key times are fractions of the duration: the peak of 1.2 comes at 0.4 x 0.6 s = 0.24 s, and
    // settling takes the other 0.36 s. Three values make two segments, hence two timing functions.
    jump->setKeyTimes({0, JumpInKeyTime, 1});
    jump->setTimingFunctions({ui::MediaTimingFunction::named(ui::TimingFunctionEaseIn),
                              ui::MediaTimingFunction::named(ui::TimingFunctionEaseOut)});
    jump->setDuration(JumpInDuration);
    jump->setDelegate(asDelegate());
    return jump;
}

void JumpInWindowAnimation::start() {
    base::assertMainThread();
    auto view = rootView();
    if (!view) return;
    auto jump = jumpInAnimation();
    jump->setBeginTime(ui::currentMediaTime());
    view->layer()->addAnimation(jump, style().showKey);
}

ui::AnimationPtr PadJumpInWindowAnimation::dimAnimation() {
    auto dim = ui::BasicAnimation::withKeyPath("backgroundColor");
    dim->setFillMode(ui::FillMode::Backwards);
    dim->setDuration(DimDuration);
    // With no end value given, the colour runs from clear to whatever background the window's
    // layer has.
    dim->setFromValue(gfx::Color::clearColor());
    return dim;
}

void PadJumpInWindowAnimation::start() {
    base::assertMainThread();
    // One time for both animations keeps them in step. They can share the show key because they
    // sit on different layers, the root view's and the window's, so neither replaces the other.
    double now = ui::currentMediaTime();
    auto jump = jumpInAnimation();
    auto dim = dimAnimation();
    jump->setBeginTime(now);
    dim->setBeginTime(now);
    if (auto view = rootView()) view->layer()->addAnimation(jump, style().showKey);
    if (window()) window()->layer()->addAnimation(dim, style().showKey);
}

ui::AnimationPtr FlashWindowAnimation::flashAnimation() {
    auto flash = ui::BasicAnimation::withKeyPath("backgroundColor");
    flash->setFillMode(ui::FillMode::Backwards);
    // Inside a group, the begin time counts from the group's start. The backwards fill shows white
    // during that wait: with the default 0.3 and 0.3 the layer is white until 0.3 s and clear at
    // 0.6 s.
    flash->setBeginTime(style().flashBeginTime);
    flash->setDuration(style().flashDuration);
    flash->setFromValue(gfx::Color::whiteColor());
    auto group = ui::AnimationGroup::make();
    group->setAnimations({flash});
    // The group must last for the wait plus the fade, since a group cuts off children that run
    // longer.
    group->setDuration(style().flashBeginTime + style().flashDuration);
    group->setDelegate(asDelegate());
    return group;
}

void FlashWindowAnimation::start() {
    base::assertMainThread();
    if (!window()) return;
    flashLayer_ = std::make_shared<ui::Layer>();
    // Clear is the colour the flash fades to, so the layer is invisible once the animation ends,
    // even before it is removed.
    flashLayer_->setBackgroundColor(gfx::Color::clearColor());
    flashLayer_->setFrame(window()->layer()->bounds());
    window()->layer()->addSublayer(flashLayer_);
    flashLayer_->addAnimation(flashAnimation(), style().showKey);
}

void FlashWindowAnimation::animationDidStop(ui::Animation& /*animation*/, bool /*finished*/) {
    if (flashLayer_) flashLayer_->removeFromSuperlayer();
}

// Needs a window, which start() checks. The layer's own opacity is set to 1 so that it stays
// opaque once the animation is gone.
ui::AnimationPtr FadeInWindowAnimation::fadeInAnimation() {
    window()->layer()->setOpacity(1);
    auto fade = ui::BasicAnimation::withKeyPath("opacity");
    fade->setFromValue(0.0);
    fade->setDuration(FadeDuration);
    fade->setDelegate(asDelegate());
    return fade;
}

void FadeInWindowAnimation::start() {
    base::assertMainThread();
    if (!window()) return;
    window()->layer()->addAnimation(fadeInAnimation(), style().showKey);
}

ui::AnimationPtr FadeOutWindowAnimation::fadeOutAnimation() {
    // Set before the animation runs, so the window does not reappear at full opacity between the
    // animation's end and finish().
    window()->layer()->setOpacity(0);
    auto fade = ui::BasicAnimation::withKeyPath("opacity");
    fade->setFromValue(1.0);
    fade->setDuration(FadeDuration);
    fade->setDelegate(asDelegate());
    return fade;
}

void FadeOutWindowAnimation::start() {
    base::assertMainThread();
    if (!window()) return;
    window()->layer()->addAnimation(fadeOutAnimation(), style().hideKey);
}

void HideWindowAnimation::cancel() {
    if (cancelled_ || !window()) return;
    // Must precede the removal: removing the animation stops it, and the stop callback's finish()
    // has to find the flag set or it would hide a window that is in use again.
    cancelled_ = true;
    window()->layer()->removeAnimationForKey(style().hideKey);
    restoreLayer();
}

void HideWindowAnimation::finish() {
    if (cancelled_ || !window()) return;
    // The window object outlives its closing, so a layer left transparent or moved away would stay
    // unseen the next time it is shown.
    restoreLayer();
    hideWindowAndReleaseScreen();
}

void FadeOutWindowAnimation::restoreLayer() { window()->layer()->setOpacity(1); }

void FadeOutWindowAnimation::animationDidStop(ui::Animation& /*animation*/, bool /*finished*/) { finish(); }

ui::AnimationPtr MoveOutWindowAnimation::moveOutAnimation() {
    auto layer = window()->layer();
    // Recorded before the layer moves, because restoreLayer() returns to it; a second call without
    // a restore would record the moved position instead.
    originalPosition_ = layer->position();
    gfx::Size size = window()->bounds().size;
    gfx::Point target = originalPosition_;
    // The shift follows the interface's bottom edge in the window's unrotated coordinates. A 320 x
    // 480 window centred at (160, 240) goes to (160, 720) in portrait, but to (-160, 240) in
    // LandscapeRight.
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

void MoveOutWindowAnimation::start() {
    base::assertMainThread();
    if (!window()) return;
    window()->layer()->addAnimation(moveOutAnimation(), style().hideKey);
}

void MoveOutWindowAnimation::restoreLayer() { window()->layer()->setPosition(originalPosition_); }

void MoveOutWindowAnimation::animationDidStop(ui::Animation& /*animation*/, bool /*finished*/) { finish(); }

}  // namespace overlay
