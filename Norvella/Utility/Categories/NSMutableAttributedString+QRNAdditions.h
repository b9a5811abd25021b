#pragma once
// Font and text-colour setters over a range of attributed text, under the keys of the running
// system (QRNTextAttributeFont, QRNTextAttributeTextColor).

#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/AttributedString.h"

namespace qrn {

// A missing font changes nothing.
void qrn_setFont(gfx::AttributedString& text, const gfx::FontPtr& font, base::TextRange range);
void qrn_setTextColor(gfx::AttributedString& text, const gfx::Color& color, base::TextRange range);

}  // namespace qrn
