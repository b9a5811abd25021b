#pragma once
// The ways an SDK's own overlay window comes onto the screen and leaves it: jump-in (phones),
// jump-in with the background darkening (pad), flash (the report window), fade-in, fade-out and
// move-out. Each object is given the window and a style (the keys its animations are added under
// and the flash's timing, which differ between the SDK's editions) and is started once. Its layer
// animations hold their delegate, the animation object, and through it the window, until they
// stop: nobody else needs to keep it. A hide animation then hides the window and clears its root
// controller, which frees the screen, whether it ran to its end or was cut off. Main thread only.

#include "Platform/Foundation/Object.h"
#include "Platform/UIKit/Animation.h"
#include "Platform/UIKit/Layer.h"
#include "Platform/UIKit/Window.h"

#include <memory>
#include <string>

namespace overlay {

struct WindowAnimationStyle {
    // A new animation under the same key cuts the old one off.
    std::string showKey;
    std::string hideKey;
    // The flash's white begins to fade this long after the group starts, and fades this long.
    double flashBeginTime = 0.3;
    double flashDuration = 0.3;
};

class WindowAnimation : public base::Object, public ui::AnimationDelegate {
public:
    WindowAnimation(ui::WindowPtr window, WindowAnimationStyle style)
        : window_(std::move(window)), style_(std::move(style)) {}

    virtual void start() {}
    const ui::WindowPtr& window() const { return window_; }
    const WindowAnimationStyle& style() const { return style_; }
    // The view of the window's root controller now; none without one.
    ui::ViewPtr rootView() const;

protected:
    std::shared_ptr<ui::AnimationDelegate> asDelegate() { return sharedAs<ui::AnimationDelegate>(); }
    // The last step of a dismissal.
    void hideWindowAndReleaseScreen();

private:
    ui::WindowPtr window_;
    WindowAnimationStyle style_;
};

// The screen grows from a tenth of its size to 120 % and settles back, in 0.6 s.
class JumpInWindowAnimation : public WindowAnimation {
public:
    using WindowAnimation::WindowAnimation;
    virtual ui::AnimationPtr jumpInAnimation();
    void start() override;
};

// The framed screen jumps in while the window's background darkens from clear in 0.3 s.
class PadJumpInWindowAnimation : public JumpInWindowAnimation {
public:
    using JumpInWindowAnimation::JumpInWindowAnimation;
    ui::AnimationPtr dimAnimation();
    void start() override;
};

// The whole window is white, then the white fades out (the style's timing).
class FlashWindowAnimation : public WindowAnimation {
public:
    using WindowAnimation::WindowAnimation;
    ui::AnimationPtr flashAnimation();
    void start() override;
    void animationDidStop(ui::Animation& animation, bool finished) override;
    const ui::LayerPtr& flashLayer() const { return flashLayer_; }

private:
    ui::LayerPtr flashLayer_;
};

// The window's opacity rises from 0 in 0.2 s.
class FadeInWindowAnimation : public WindowAnimation {
public:
    using WindowAnimation::WindowAnimation;
    ui::AnimationPtr fadeInAnimation();
    void start() override;
};

// A closing animation. A window that is shown again before the closing ends is given back: the
// closing is cancelled, its layer value restored at once, and its end then changes nothing.
class HideWindowAnimation : public WindowAnimation {
public:
    using WindowAnimation::WindowAnimation;
    virtual void cancel();
    bool isCancelled() const { return cancelled_; }

protected:
    virtual void restoreLayer() = 0;
    // Restores the layer, then hides the window and drops its screen, unless cancelled.
    void finish();

private:
    bool cancelled_ = false;
};

// The window fades out in 0.2 s.
class FadeOutWindowAnimation : public HideWindowAnimation {
public:
    using HideWindowAnimation::HideWindowAnimation;
    // Builds the fade-out, setting the layer's opacity to 0.
    ui::AnimationPtr fadeOutAnimation();
    void start() override;
    void animationDidStop(ui::Animation& animation, bool finished) override;

protected:
    void restoreLayer() override;
};

// The window slides out past the interface's bottom edge in 0.3 s.
class MoveOutWindowAnimation : public HideWindowAnimation {
public:
    using HideWindowAnimation::HideWindowAnimation;
    ui::AnimationPtr moveOutAnimation();
    void start() override;
    void animationDidStop(ui::Animation& animation, bool finished) override;

protected:
    void restoreLayer() override;

private:
    gfx::Point originalPosition_;
};

// An animation of this family with one edition's style, made from the window alone.
template <typename Animation, const WindowAnimationStyle& (*Style)()>
class StyledWindowAnimation : public Animation {
public:
    explicit StyledWindowAnimation(ui::WindowPtr window) : Animation(std::move(window), Style()) {}
};

// Made and started; it keeps itself alive until its animation stops.
template <typename Animation>
std::shared_ptr<Animation> startWindowAnimation(const ui::WindowPtr& window) {
    auto animation = std::make_shared<Animation>(window);
    animation->start();
    return animation;
}

}  // namespace overlay
