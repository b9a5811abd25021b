/*
 * Defines the edition's colours from 0xRRGGBB literals, built anew on each call; 0x0D82B0, for
 * instance, is red 13, green 130, blue 176.
 */
#include "Norvella/UI/Presentation/UIColor+QRNZEVColorPalette.h"

#include "Norvella/Utility/Categories/UIColor+VXUtilities.h"

namespace qrn {

gfx::Color norvella_zev_blue() { return qrn_colorWithRgb(0x0D82B0); }
gfx::Color norvella_zev_blueDark() { return qrn_colorWithRgb(0x1A5A7D); }
gfx::Color norvella_zev_error() { return qrn_colorWithRgb(0xE27C5C); }
gfx::Color norvella_zev_darkError() { return qrn_colorWithRgb(0xCC5A32); }
gfx::Color norvella_zev_active() { return qrn_colorWithRgb(0xF19027); }

}  // namespace qrn
