#pragma once
// A label's attributed text and its measuring and shrinking, on both sides of system 6.0.

#include "Platform/Graphics/AttributedString.h"
#include "Platform/UIKit/Label.h"

#include <optional>

namespace qrn {

// With attributed text: its bounding rectangle's size within the size from the line-fragment
// origin (not rounded), ranges without a font in the label's; else the plain text's size in the
// label's font and line-break mode. A height (or width) of 0 sets no limit.
gfx::Size qrn_textSizeConstrainedToSize(const ui::Label& label, gfx::Size size);
// From 6.0 the label's attributed text; before, its plain text without attributes (none without text).
std::optional<gfx::AttributedString> qrn_attributedText(const ui::Label& label);
// From 6.0 sets the attributed text; before, its plain string as the text.
void qrn_setAttributedText(ui::Label& label, const std::optional<gfx::AttributedString>& text);
// Turns on shrinking the font to fit the width: down to the minimum font size before 6.0, down to
// the scale factor from 6.0.
void qrn_setMinimumFontSize(ui::Label& label, double minimumFontSize, double minimumScaleFactor);

}  // namespace qrn
