/*
 * Shifts and masks each channel out of the number; bits 24-31 are ignored, so alpha is the
 * argument or 1.
 */
#include "Norvella/Utility/Categories/UIColor+VXUtilities.h"

namespace qrn {

namespace {
double channel(std::uint32_t rgb, int shift) { return static_cast<float>((rgb >> shift) & 0xFFu) / 255.0f; }
}  // namespace

gfx::Color qrn_colorWithRgb(std::uint32_t rgb) { return qrn_colorWithRgb(rgb, 1.0f); }

gfx::Color qrn_colorWithRgb(std::uint32_t rgb, float alpha) {
    return gfx::Color(channel(rgb, 16), channel(rgb, 8), channel(rgb, 0), alpha);
}

}  // namespace qrn
