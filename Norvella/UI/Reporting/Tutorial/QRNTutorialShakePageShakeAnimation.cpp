/*
 * Rocks the phone in a chain of timed steps and, after a pause, starts the next chain by calling
 * the stored function again. That function being set is what counts as running, and the generation
 * number ties each chain to the start it came from. The chain holds this object weakly, so the
 * loop ends when its owner lets go of it.
 */
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialShakePageShakeAnimation.h"

#include "Norvella/UI/Reporting/Tutorial/QRNAnimationChain.h"

namespace qrn {

void QRNTutorialShakePageShakeAnimation::animateDeviceImage(const ui::ViewPtr& device, const ui::ViewPtr& shadow) {
    if (shakeAnimation) return;
    deviceView = device;
    shadowView = shadow;
    setupAnimations();
    shakeAnimation();
}

void QRNTutorialShakePageShakeAnimation::setupAnimations() {
    // The function is stored in this object, so a strong pointer captured in it would keep the
    // object alive for good.
    auto weak = weakAs<QRNTutorialShakePageShakeAnimation>();
    const std::uint64_t generation = ++generation_;
    shakeAnimation = [weak, generation] {
        auto chain = std::make_shared<QRNAnimationChain>();
        // Even steps swing, odd steps return to rest. Six steps of 0.2 s and the pause of 1 s make
        // a cycle of about 2.2 s.
        for (int step = 0; step < 6; ++step) {
            bool swing = step % 2 == 0;
            chain->continueWithBlock(QRNAnimationChain::link([weak, generation, swing](QRNAnimationChain::Next next) {
                auto self = weak.lock();
                // An outdated step still calls next, so its chain runs out instead of hanging.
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
    // With no view left to animate, the completion is called directly, or the chain would wait for
    // it forever.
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
    // Both changes come before the animations are removed, since removal can complete the running
    // step and so call the next one, which must find itself outdated.
    shakeAnimation = nullptr;
    ++generation_;
    auto device = deviceView.lock();
    auto shadow = shadowView.lock();
    if (device) removeAnimationsForView(*device);
    if (shadow) removeAnimationsForView(*shadow);
    // Has to follow removeAnimationsForView, which sets the phone upright.
    if (device) device->setTransform(gfx::AffineTransform::makeRotation(RestAngle));
    deviceView.reset();
    shadowView.reset();
}

void QRNTutorialShakePageShakeAnimation::removeAnimationsForView(ui::View& view) {
    view.layer()->removeAllAnimations();
    view.setTransform(gfx::AffineTransform());
}

}  // namespace qrn
