#pragma once
// The ways the overlay window comes onto the screen and leaves it: jump-in (phones), jump-in with
// dimming (pad), flash (the report window), fade-out (cancel paths) and move-out (success paths).
// Each object is given the window and started once. The layer animations hold their delegate (the
// animation object, and through it the window) until they stop, so the window manager keeps
// neither; a hide animation then hides the window and clears its root controller, which frees the
// screen, whether it ran to its end or was cut off. Main thread only.

#include "Platform/Foundation/Object.h"
#include "Platform/UIKit/Animation.h"
#include "Platform/UIKit/Layer.h"
#include "Platform/UIKit/Window.h"

#include <memory>

namespace qrn {

// The keys the window's animations are added under; a new one under the same key cuts the old off.
inline constexpr const char* QRNShowAnimationKey = "qrn_showAnimation";
inline constexpr const char* QRNHideAnimationKey = "qrn_hideAnimation";

class QRNWindowAnimation : public base::Object, public ui::AnimationDelegate {
public:
    explicit QRNWindowAnimation(ui::WindowPtr window) : window_(std::move(window)) {}

    virtual void start() {}
    const ui::WindowPtr& window() const { return window_; }
    // The view of the window's root controller now; none without one.
    ui::ViewPtr rootView() const;

protected:
    std::shared_ptr<ui::AnimationDelegate> asDelegate() { return sharedAs<ui::AnimationDelegate>(); }
    // The last step of a dismissal.
    void hideWindowAndReleaseScreen();

private:
    ui::WindowPtr window_;
};

// The screen grows from a tenth of its size to 120 % and settles back, in 0.6 s.
class QRNJumpInWindowAnimation : public QRNWindowAnimation {
public:
    using QRNWindowAnimation::QRNWindowAnimation;
    virtual ui::AnimationPtr jumpInAnimation();
    void start() override;
};

// The framed screen jumps in while the window's background darkens from clear.
class QRNJumpInWindowAnimation_iPad : public QRNJumpInWindowAnimation {
public:
    using QRNJumpInWindowAnimation::QRNJumpInWindowAnimation;
    ui::AnimationPtr dimAnimation();
    ui::AnimationPtr jumpInAnimation() override;
    void start() override;
};

// The whole window is white for 0.3 s, then the white fades out in 0.3 s.
class QRNFlashWindowAnimation : public QRNWindowAnimation {
public:
    using QRNWindowAnimation::QRNWindowAnimation;
    ui::AnimationPtr flashAnimation();
    void start() override;
    void animationDidStop(ui::Animation& animation, bool finished) override;
    const ui::LayerPtr& flashLayer() const { return flashLayer_; }

private:
    ui::LayerPtr flashLayer_;
};

// The window fades out in 0.2 s.
class QRNFadeOutWindowAnimation : public QRNWindowAnimation {
public:
    using QRNWindowAnimation::QRNWindowAnimation;
    // Builds the fade-out (under this name), setting the layer's opacity to 0.
    ui::AnimationPtr fadeInAnimation();
    void start() override;
    void animationDidStop(ui::Animation& animation, bool finished) override;
};

// The window slides out past the interface's bottom edge in 0.3 s.
class QRNMoveOutWindowAnimation : public QRNWindowAnimation {
public:
    using QRNWindowAnimation::QRNWindowAnimation;
    ui::AnimationPtr moveOutAnimation();
    void start() override;
    void animationDidStop(ui::Animation& animation, bool finished) override;

private:
    gfx::Point originalPosition_;
};

}  // namespace qrn
