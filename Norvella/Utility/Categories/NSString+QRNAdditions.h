#pragma once
// Text helpers of the SDK: a hexadecimal number parser, a contains test, size rounding, text
// measuring and drawing that work on both sides of system 7.0, and the attribute keys by version.

#include "Norvella/Utility/QRNGeometry.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/TextLayout.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qrn {

// The text as an unsigned 32-bit hexadecimal number ("0xFF" and "ff" give 255); none for empty,
// "0x"-only or non-hex text. Too large a value gives the largest 32-bit value.
std::optional<std::uint32_t> qrn_hexNumberValue(const std::string& text);

// True when the text contains the other, non-empty one.
bool qrn_containsString(const std::string& text, const std::string& other);

// Each dimension in single precision, rounded up to a whole number.
QRNSize ceilSize(const QRNSize& size);

// The text's size on one line in the font: from 7.0 measured with the font as its only attribute
// and rounded up (ceilSize); before, the older font-based measuring.
gfx::Size qrn_sizeWithFont(const std::string& text, const gfx::FontPtr& font);
// Draws the text into the current context within the rectangle: from 7.0 with the font and the
// colour as attributes (a missing one is left out); before, in the font and the context's fill
// colour, the colour being ignored.
void qrn_drawInRect(const std::string& text, const gfx::Rect& rect, const gfx::FontPtr& font,
                    const std::optional<gfx::Color>& color);
// The size the text takes in the font within the size: from 7.0 its bounding rectangle from the
// line-fragment origin with the font as its only attribute, rounded up (the mode is not used);
// before, the older constrained measuring with the mode, a height of 0 meaning no limit.
gfx::Size qrn_SizeWithFont(const std::string& text, const gfx::FontPtr& font, gfx::Size constrainedToSize,
                           gfx::LineBreakMode lineBreakMode);

// The attribute keys for a font and a text colour: the current ones from 6.0, else the older ones.
std::string QRNTextAttributeFont();
std::string QRNTextAttributeTextColor();

}  // namespace qrn
