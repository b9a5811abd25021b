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

}  // namespace qrn
