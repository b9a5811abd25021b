#pragma once
// The SDK window's show and hide animations, under the keys "qly_showAnimation" and
// "qly_hideAnimation": jump-in (phone), jump-in with the background darkening (pad card), flash
// (the report screen: white fading from 0.3 s to 0.8 s), fade-in (the issue-menu window), fade-out
// and move-out (closing: at the end the window is hidden and its root controller dropped). Each
// keeps itself alive from start until its animation stops. Main thread only (overlay::WindowAnimation checks it).

#include "Platform/Components/OverlayWindow/WindowAnimation.h"

#include <memory>

namespace qly {

inline constexpr const char* QLYShowAnimationKey = "qly_showAnimation";
inline constexpr const char* QLYHideAnimationKey = "qly_hideAnimation";

const overlay::WindowAnimationStyle& QLYWindowAnimationStyle();

using QLYWindowAnimation = overlay::WindowAnimation;

class QLYJumpInWindowAnimation
    : public overlay::StyledWindowAnimation<overlay::JumpInWindowAnimation, &QLYWindowAnimationStyle> {
public:
    using StyledWindowAnimation::StyledWindowAnimation;
};
class QLYJumpInWindowAnimation_iPad
    : public overlay::StyledWindowAnimation<overlay::PadJumpInWindowAnimation, &QLYWindowAnimationStyle> {
public:
    using StyledWindowAnimation::StyledWindowAnimation;
};
class QLYFlashWindowAnimation
    : public overlay::StyledWindowAnimation<overlay::FlashWindowAnimation, &QLYWindowAnimationStyle> {
public:
    using StyledWindowAnimation::StyledWindowAnimation;
};
class QLYFadeInWindowAnimation
    : public overlay::StyledWindowAnimation<overlay::FadeInWindowAnimation, &QLYWindowAnimationStyle> {
public:
    using StyledWindowAnimation::StyledWindowAnimation;
};
class QLYFadeOutWindowAnimation
    : public overlay::StyledWindowAnimation<overlay::FadeOutWindowAnimation, &QLYWindowAnimationStyle> {
public:
    using StyledWindowAnimation::StyledWindowAnimation;
};
class QLYMoveOutWindowAnimation
    : public overlay::StyledWindowAnimation<overlay::MoveOutWindowAnimation, &QLYWindowAnimationStyle> {
public:
    using StyledWindowAnimation::StyledWindowAnimation;
};

// Made and started; the animation keeps itself alive until it stops.
using overlay::startWindowAnimation;

}  // namespace qly
