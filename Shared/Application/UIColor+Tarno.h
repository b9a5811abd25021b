#pragma once
// The console app's palette: each an opaque colour of the given 8-bit red, green and blue.

#include "Platform/Graphics/Color.h"

namespace vko {

gfx::Color tarnoLightBlue();   // 113, 199, 244: the passcode field's border
gfx::Color tarnoLightGreen();  // 123, 190, 49
gfx::Color tarnoBlue();        // 19, 60, 91
gfx::Color selectedBlue();     // 0, 158, 235: tab-bar selection, the intro's current page
gfx::Color zevBlue();          // 0, 48, 139: the maker's blue
gfx::Color successGreen();     // 0, 139, 17
gfx::Color errorRed();         // 139, 10, 0
gfx::Color failedRed();        // 142, 142, 147: a grey, for inactive states
gfx::Color dashboardBlue();    // 66, 116, 185
gfx::Color dashboardRed();     // 227, 34, 38
gfx::Color dashboardGreen();   // 80, 176, 72
gfx::Color dashboardGrey();    // 145, 145, 145
gfx::Color dashboardYellow();  // 255, 200, 29
gfx::Color dashboardOrange();  // 243, 156, 18

}  // namespace vko
