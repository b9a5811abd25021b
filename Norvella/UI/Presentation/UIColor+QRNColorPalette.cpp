/*
 * Defines the general palette as free functions that share no state, each handing its own 0xRRGGBB
 * literal to qrn_colorWithRgb. Changing a literal recolours whatever calls that function.
 */
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"

#include "Norvella/Utility/Categories/UIColor+VXUtilities.h"

namespace qrn {

gfx::Color norvella_white() { return qrn_colorWithRgb(0xFFFFFF); }
gfx::Color norvella_darkWhite() { return qrn_colorWithRgb(0xFAFAFA); }
// The second argument is the alpha; at 0 the black given here does not show.
gfx::Color norvella_transparent() { return qrn_colorWithRgb(0x000000, 0.0f); }
gfx::Color norvella_orange() { return qrn_colorWithRgb(0xFFA02C); }
gfx::Color norvella_darkOrange() { return qrn_colorWithRgb(0xF07F07); }
// Red 26, green 188, blue 156: a teal rather than a yellowish green.
gfx::Color norvella_lime() { return qrn_colorWithRgb(0x1ABC9C); }
gfx::Color norvella_lightLime() { return qrn_colorWithRgb(0x41D3B6); }
gfx::Color norvella_darkLime() { return qrn_colorWithRgb(0x16A085); }
gfx::Color norvella_violet() { return qrn_colorWithRgb(0x9B59B6); }
gfx::Color norvella_black() { return qrn_colorWithRgb(0x10181F); }
gfx::Color norvella_lightBlack() { return qrn_colorWithRgb(0x242D39); }
gfx::Color norvella_darkBlack() { return qrn_colorWithRgb(0x000000); }
gfx::Color norvella_paleBlack() { return qrn_colorWithRgb(0x383E4B); }
gfx::Color norvella_blue() { return qrn_colorWithRgb(0x3498DB); }
gfx::Color norvella_lightBlue() { return qrn_colorWithRgb(0x6BBDF4); }
gfx::Color norvella_darkBlue() { return qrn_colorWithRgb(0x005EB8); }
gfx::Color norvella_paleBlue() { return qrn_colorWithRgb(0xE3F4FF); }
// Colours the description text on both test-cycle screens.
gfx::Color norvella_steel() { return qrn_colorWithRgb(0x9CA5B9); }
gfx::Color norvella_mediumSteel() { return qrn_colorWithRgb(0xCDD2DC); }
// The background of both test-cycle screens and their labels. With all channels at 241 it is a
// neutral grey, slightly darker than norvella_paleSteel.
gfx::Color norvella_lightSteel() { return qrn_colorWithRgb(0xF1F1F1); }
gfx::Color norvella_darkSteel() { return qrn_colorWithRgb(0x4E5C69); }
gfx::Color norvella_paleSteel() { return qrn_colorWithRgb(0xF6F7F9); }
// From light to dark the greys run pale (244), light (228), this one (204), dark (153) and very
// dark (51).
gfx::Color norvella_grey() { return qrn_colorWithRgb(0xCCCCCC); }
gfx::Color norvella_lightGrey() { return qrn_colorWithRgb(0xE4E4E4); }
gfx::Color norvella_darkGrey() { return qrn_colorWithRgb(0x999999); }
gfx::Color norvella_veryDarkGrey() { return qrn_colorWithRgb(0x333333); }
gfx::Color norvella_paleGrey() { return qrn_colorWithRgb(0xF4F4F4); }
gfx::Color norvella_brightRed() { return qrn_colorWithRgb(0xFF3A1D); }
gfx::Color norvella_red() { return qrn_colorWithRgb(0xE1594C); }
gfx::Color norvella_lightRed() { return qrn_colorWithRgb(0xFFE7E4); }
// Less red but more green and blue than norvella_red, so it looks duller as well as darker.
gfx::Color norvella_darkRed() { return qrn_colorWithRgb(0xC56D6A); }
gfx::Color norvella_yellow() { return qrn_colorWithRgb(0xF1C40F); }
gfx::Color norvella_lightYellow() { return qrn_colorWithRgb(0xFFF3C4); }
gfx::Color norvella_darkYellow() { return qrn_colorWithRgb(0xCE9202); }
gfx::Color norvella_green() { return qrn_colorWithRgb(0x47CB65); }
gfx::Color norvella_lightGreen() { return qrn_colorWithRgb(0x53EA75); }
gfx::Color norvella_darkGreen() { return qrn_colorWithRgb(0x27AE60); }

}  // namespace qrn
