#pragma once
// The SDK's general palette: every call makes a new opaque colour from its 0xRRGGBB value
// (norvella_transparent is the one fully transparent entry). norvella_black is a blue-black;
// pure black is norvella_darkBlack.

#include "Platform/Graphics/Color.h"

namespace qrn {

gfx::Color norvella_white();
gfx::Color norvella_darkWhite();
gfx::Color norvella_transparent();
gfx::Color norvella_orange();
gfx::Color norvella_darkOrange();
gfx::Color norvella_lime();
gfx::Color norvella_lightLime();
gfx::Color norvella_darkLime();
gfx::Color norvella_violet();
gfx::Color norvella_black();
gfx::Color norvella_lightBlack();
gfx::Color norvella_darkBlack();
gfx::Color norvella_paleBlack();
gfx::Color norvella_blue();
gfx::Color norvella_lightBlue();
gfx::Color norvella_darkBlue();
gfx::Color norvella_paleBlue();
gfx::Color norvella_steel();
gfx::Color norvella_mediumSteel();
gfx::Color norvella_lightSteel();
gfx::Color norvella_darkSteel();
gfx::Color norvella_paleSteel();
gfx::Color norvella_grey();
gfx::Color norvella_lightGrey();
gfx::Color norvella_darkGrey();
gfx::Color norvella_veryDarkGrey();
gfx::Color norvella_paleGrey();
gfx::Color norvella_brightRed();
gfx::Color norvella_red();
gfx::Color norvella_lightRed();
gfx::Color norvella_darkRed();
gfx::Color norvella_yellow();
gfx::Color norvella_lightYellow();
gfx::Color norvella_darkYellow();
gfx::Color norvella_green();
gfx::Color norvella_lightGreen();
gfx::Color norvella_darkGreen();

}  // namespace qrn
