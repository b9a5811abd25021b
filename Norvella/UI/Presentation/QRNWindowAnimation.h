#pragma once
// The ways the overlay window comes onto the screen and leaves it: jump-in (phones), jump-in with
// dimming (pad), flash (the report window: white for 0.3 s, then fading for 0.3 s), fade-out
// (cancel paths) and move-out (success paths), under the keys "qrn_showAnimation" and
// "qrn_hideAnimation". Each object is given the window and started once; it keeps itself (and the
// window) alive until its animation stops, so the window manager keeps neither. A hide animation
// then hides the window and clears its root controller, which frees the screen, whether it ran to
// its end or was cut off. Main thread only (overlay::WindowAnimation checks it).

#include "Platform/Components/OverlayWindow/WindowAnimation.h"

namespace qrn {

// The keys the window's animations are added under; a new one under the same key cuts the old off.
inline constexpr const char* QRNShowAnimationKey = "qrn_showAnimation";
inline constexpr const char* QRNHideAnimationKey = "qrn_hideAnimation";

const overlay::WindowAnimationStyle& QRNWindowAnimationStyle();

using QRNWindowAnimation = overlay::WindowAnimation;

class QRNJumpInWindowAnimation
    : public overlay::StyledWindowAnimation<overlay::JumpInWindowAnimation, &QRNWindowAnimationStyle> {
public:
    using StyledWindowAnimation::StyledWindowAnimation;
};
class QRNJumpInWindowAnimation_iPad
    : public overlay::StyledWindowAnimation<overlay::PadJumpInWindowAnimation, &QRNWindowAnimationStyle> {
public:
    using StyledWindowAnimation::StyledWindowAnimation;
};
class QRNFlashWindowAnimation
    : public overlay::StyledWindowAnimation<overlay::FlashWindowAnimation, &QRNWindowAnimationStyle> {
public:
    using StyledWindowAnimation::StyledWindowAnimation;
};
class QRNFadeOutWindowAnimation
    : public overlay::StyledWindowAnimation<overlay::FadeOutWindowAnimation, &QRNWindowAnimationStyle> {
public:
    using StyledWindowAnimation::StyledWindowAnimation;
};
class QRNMoveOutWindowAnimation
    : public overlay::StyledWindowAnimation<overlay::MoveOutWindowAnimation, &QRNWindowAnimationStyle> {
public:
    using StyledWindowAnimation::StyledWindowAnimation;
};

}  // namespace qrn
