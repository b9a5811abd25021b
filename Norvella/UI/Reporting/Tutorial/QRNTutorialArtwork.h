#pragma once
// The tutorial's pictures: the theme's image of the name when it has one, else our own drawing
// (the themes answer none of these names). Main thread only.

#include "Platform/Graphics/Image.h"

#include <string>

namespace qrn {

// "phoneFrameImage", "welcomeMessageMask", "tutorialShakeIphoneImage",
// "tutorialShakeAnnotationsImage", "tutorialShakeDeviceShadowImage" and the four annotation
// pictures; none for any other name the theme does not answer either.
gfx::ImagePtr QRNTutorialImageNamed(const std::string& name);

// The rounding of the drawn phone frame's outline, at the picture's own size (231 x 513).
inline constexpr double QRNTutorialPhoneFrameCornerRadius = 36;
inline constexpr double QRNTutorialPhoneFrameWidth = 231;

}  // namespace qrn
