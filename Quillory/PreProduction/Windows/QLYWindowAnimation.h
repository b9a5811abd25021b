#pragma once
// The SDK window's show and hide animations, under the keys "qly_showAnimation" and
// "qly_hideAnimation": jump-in (phone), jump-in with the background darkening (pad card), flash
// (the report screen: white fading from 0.3 s to 0.8 s), fade-in (the issue-menu window), fade-out
// and move-out (closing: at the end the window is hidden and its root controller dropped). Each
// keeps itself alive from start until its animation stops. Main thread only.

#include "Platform/Components/OverlayWindow/WindowAnimation.h"

#include <memory>

namespace qly {

inline constexpr const char* QLYShowAnimationKey = "qly_showAnimation";
inline constexpr const char* QLYHideAnimationKey = "qly_hideAnimation";

const overlay::WindowAnimationStyle& QLYWindowAnimationStyle();

using QLYWindowAnimation = overlay::WindowAnimation;

// An animation of the shared family with this edition's keys and timing.
template <typename Animation>
class QLYStyledWindowAnimation : public Animation {
public:
    explicit QLYStyledWindowAnimation(ui::WindowPtr window) : Animation(std::move(window), QLYWindowAnimationStyle()) {}
};

class QLYJumpInWindowAnimation : public QLYStyledWindowAnimation<overlay::JumpInWindowAnimation> {
public:
    using QLYStyledWindowAnimation::QLYStyledWindowAnimation;
};
class QLYJumpInWindowAnimation_iPad : public QLYStyledWindowAnimation<overlay::PadJumpInWindowAnimation> {
public:
    using QLYStyledWindowAnimation::QLYStyledWindowAnimation;
};
class QLYFlashWindowAnimation : public QLYStyledWindowAnimation<overlay::FlashWindowAnimation> {
public:
    using QLYStyledWindowAnimation::QLYStyledWindowAnimation;
};
class QLYFadeInWindowAnimation : public QLYStyledWindowAnimation<overlay::FadeInWindowAnimation> {
public:
    using QLYStyledWindowAnimation::QLYStyledWindowAnimation;
};
class QLYFadeOutWindowAnimation : public QLYStyledWindowAnimation<overlay::FadeOutWindowAnimation> {
public:
    using QLYStyledWindowAnimation::QLYStyledWindowAnimation;
};
class QLYMoveOutWindowAnimation : public QLYStyledWindowAnimation<overlay::MoveOutWindowAnimation> {
public:
    using QLYStyledWindowAnimation::QLYStyledWindowAnimation;
};

// Made and started; the animation keeps itself alive until it stops.
template <typename Animation>
std::shared_ptr<Animation> QLYStartWindowAnimation(const ui::WindowPtr& window) {
    auto animation = std::make_shared<Animation>(window);
    animation->start();
    return animation;
}

}  // namespace qly
