/*
 * Makes each palette colour anew from its three channel numbers through one helper, with no shared
 * state.
 */
#include "Shared/Application/UIColor+Tarno.h"

namespace vko {

namespace {
// Channels run from 0 to 255 and are not clamped. Dividing by 255.0 and not 255 keeps the
// fraction: 113 gives about 0.443, where integer division would give 0.
gfx::Color tarnoColor(int red, int green, int blue) {
    return gfx::Color(red / 255.0, green / 255.0, blue / 255.0, 1.0);
}
}  // namespace

gfx::Color tarnoLightBlue() { return tarnoColor(113, 199, 244); }
gfx::Color tarnoLightGreen() { return tarnoColor(123, 190, 49); }
gfx::Color tarnoBlue() { return tarnoColor(19, 60, 91); }
gfx::Color selectedBlue() { return tarnoColor(0, 158, 235); }
gfx::Color zevBlue() { return tarnoColor(0, 48, 139); }
gfx::Color successGreen() { return tarnoColor(0, 139, 17); }
gfx::Color errorRed() { return tarnoColor(139, 10, 0); }
gfx::Color failedRed() { return tarnoColor(142, 142, 147); }
gfx::Color dashboardBlue() { return tarnoColor(66, 116, 185); }
gfx::Color dashboardRed() { return tarnoColor(227, 34, 38); }
gfx::Color dashboardGreen() { return tarnoColor(80, 176, 72); }
gfx::Color dashboardGrey() { return tarnoColor(145, 145, 145); }
gfx::Color dashboardYellow() { return tarnoColor(255, 200, 29); }
gfx::Color dashboardOrange() { return tarnoColor(243, 156, 18); }

}  // namespace vko
