#pragma once
// Colours from 0xRRGGBB numbers: red from bits 16-23, green 8-15, blue 0-7, each channel taken in
// single precision and divided by 255. Every call makes a new colour.

#include "Platform/Graphics/Color.h"

#include <cstdint>

namespace qrn {

gfx::Color qrn_colorWithRgb(std::uint32_t rgb);
gfx::Color qrn_colorWithRgb(std::uint32_t rgb, float alpha);

}  // namespace qrn
