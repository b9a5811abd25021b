#pragma once
// A text view's attributed text on both sides of system 6.0, and attributed text with a fixed
// line height.

#include "Platform/Graphics/AttributedString.h"
#include "Platform/UIKit/TextView.h"

#include <optional>

namespace qrn {

// From 6.0 the view's attributed text; before, its plain text without attributes.
std::optional<gfx::AttributedString> qrn_attributedText(const ui::TextView& textView);
// From 6.0 sets the attributed text; before, its plain string as the text.
void qrn_setAttributedText(ui::TextView& textView, const std::optional<gfx::AttributedString>& text);
// From 6.0 a copy of the text gets, over its whole length, a paragraph style whose line-height
// multiple, minimum and maximum line heights are all the value, and becomes the attributed text;
// before, the plain string becomes the text.
void qrn_setAttributedText(ui::TextView& textView, const std::optional<gfx::AttributedString>& text, double lineHeight);

}  // namespace qrn
